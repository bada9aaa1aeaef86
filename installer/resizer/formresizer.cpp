// placeholder until the form resizer lands
