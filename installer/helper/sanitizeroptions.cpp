// Only in builds with AddressSanitizer: pkexec clears the environment, so the helper cannot take
// the ASAN_OPTIONS every other program of such a build runs with. The same options, built in.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1";
}
