// Delimited fields: splitting, joining, appending and guessing the delimiter.
#include "common/lib/qortext.h"
#include "textfixtures.h"

#include <QTest>

using namespace QorLib;

namespace {

// Builds a QString from UTF-8 source text so non-ASCII literals survive.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Fields separated by "|"; "<>" stands for an empty field.
QStringList fields(const char *text)
{
    QStringList list = u8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // The "<>" placeholder is needed because split drops empty pieces.
    for (QString &field : list) {
        if (field == u8("<>"))
            field.clear();
    }
    return list;
}

} // namespace

class TestTextCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitcsv_data();
    void splitcsv();
    void splitcsvClearsTheListAndToleratesAbsentOne();
    void joincsv_data();
    void joincsv();
    void joinfields_data();
    void joinfields();
    void joincsvRoundTripsThroughSplitcsv_data();
    void joincsvRoundTripsThroughSplitcsv();
    void addcsvfield_data();
    void addcsvfield();
    void detectcsvdelimiter_data();
    void detectcsvdelimiter();
};

void TestTextCsv::splitcsv_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QStringList>("expected");
    const QChar comma = QLatin1Char(',');
    const QChar semicolon = QLatin1Char(';');
    // Quotes around a whole field are removed and the comma inside is kept.
    QTest::newRow("quoted delimiter") << u8("a,\"b,c\",d") << comma << fields("a|b,c|d");
    // Empty fields inside the text are kept, while the empty field after a trailing delimiter is
    // dropped.
    QTest::newRow("empty inside kept, trailing dropped")
        << u8("a;;b;") << semicolon << fields("a|<>|b");
    QTest::newRow("empty text") << QString() << comma << QStringList();
    QTest::newRow("only a delimiter") << u8(",") << comma << fields("<>");
    QTest::newRow("leading empty field") << u8(",a") << comma << fields("<>|a");
    QTest::newRow("quoted empty field") << u8("\"\",x") << comma << fields("<>|x");
    // A lone quote makes an empty field.
    QTest::newRow("lone quote is empty") << u8("a,\"") << comma << fields("a|<>");
    QTest::newRow("quote inside a field") << u8("ab\"c,d") << comma << fields("ab\"c|d");
    // A quote not at the field's end doesn't end quoting; the field keeps its quotes.
    QTest::newRow("later quote closes quoting")
        << u8("\"a,b\"c,d") << comma << fields("\"a,b\"c|d");
    QTest::newRow("unterminated quote") << u8("\"a,b") << comma << fields("\"a,b");
    // Outer quotes are removed but the inner doubled quote stays as two characters.
    QTest::newRow("doubled quotes not unescaped")
        << u8("\"a\"\"b\",c") << comma << fields("a\"\"b|c");
    QTest::newRow("blanks kept") << u8(" a , b ") << comma << fields(" a | b ");
    QTest::newRow("tab") << u8("a\tb,c") << QChar(u'\t') << fields("a|b,c");
    QTest::newRow("other delimiters are text") << u8("a;b") << comma << fields("a;b");
}

void TestTextCsv::splitcsv()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(QStringList, expected);
    QStringList list;
    // The list is cleared before the fields are added.
    QorLib::splitcsv(text, &list, delimiter);
    QCOMPARE(list, expected);
}

void TestTextCsv::splitcsvClearsTheListAndToleratesAbsentOne()
{
    QStringList list = fields("old|entries");
    QorLib::splitcsv(u8("x"), &list, QLatin1Char(','));
    QCOMPARE(list, fields("x"));
    QorLib::splitcsv(QString(), &list, QLatin1Char(','));
    QVERIFY(list.isEmpty());
    // A null list is accepted and nothing is written.
    QorLib::splitcsv(u8("a,b"), nullptr, QLatin1Char(','));
}

void TestTextCsv::joincsv_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QString>("expected");
    const QChar comma = QLatin1Char(',');
    // An empty first field is written as "\"\"", and fields holding the delimiter are quoted.
    QTest::newRow("leading empty field survives")
        << fields("<>|x,y") << comma << u8("\"\",\"x,y\"");
    QTest::newRow("plain") << fields("a|b|c") << comma << u8("a,b,c");
    QTest::newRow("already quoted kept") << fields("\"x,y\"|z") << comma << u8("\"x,y\",z");
    QTest::newRow("empty inside") << fields("a|<>|b") << comma << u8("a,,b");
    // A single empty field becomes "\"\"", since empty text would split into no fields at all.
    QTest::newRow("single empty") << fields("<>") << comma << u8("\"\"");
    QTest::newRow("empty list") << QStringList() << comma << QString();
    QTest::newRow("semicolon") << fields("a;b|c,d") << QChar(u';') << u8("\"a;b\";c,d");
}

void TestTextCsv::joincsv()
{
    QFETCH(QStringList, list);
    QFETCH(QChar, delimiter);
    QFETCH(QString, expected);
    QCOMPARE(QorLib::joincsv(list, delimiter), expected);
}

void TestTextCsv::joinfields_data()
{
    // joinfields drops leading empty fields and quotes already quoted fields again; all-empty
    // input gives empty text.
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("expected");
    QTest::newRow("leading empty fields vanish") << fields("<>|<>|x,y") << u8("\"x,y\"");
    QTest::newRow("quoted again") << fields("\"x,y\"|z") << u8("\"\"x,y\"\",z");
    QTest::newRow("empty inside kept") << fields("a|<>|b") << u8("a,,b");
    QTest::newRow("all empty") << fields("<>|<>") << QString();
    QTest::newRow("empty list") << QStringList() << QString();
}

void TestTextCsv::joinfields()
{
    QFETCH(QStringList, list);
    QFETCH(QString, expected);
    QCOMPARE(QorLib::joinfields(list, QLatin1Char(',')), expected);
}

void TestTextCsv::joincsvRoundTripsThroughSplitcsv_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::newRow("delimiters and empties") << fields("<>|a,b|c|<>|d");
    QTest::newRow("single field with delimiter") << fields(",,,");
    QTest::newRow("blanks") << fields(" | x |y ");
    QTest::newRow("unicode") << fields("straße|дом,кот|日本");
}

void TestTextCsv::joincsvRoundTripsThroughSplitcsv()
{
    QFETCH(QStringList, list);
    QStringList back;
    // Joining and splitting with the same delimiter must give back the list, including empty
    // fields at either end.
    QorLib::splitcsv(QorLib::joincsv(list, QLatin1Char(',')), &back, QLatin1Char(','));
    QCOMPARE(back, list);
}

void TestTextCsv::addcsvfield_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QString>("expected");
    const QChar comma = QLatin1Char(',');
    QTest::newRow("to empty line") << QString() << u8("a") << comma << u8("a");
    QTest::newRow("to a line") << u8("a") << u8("b") << comma << u8("a,b");
    // An empty field on an empty line writes a blank, so the line is no longer empty and the next
    // field gets a delimiter.
    QTest::newRow("empty to empty line gives blank") << QString() << QString() << comma << u8(" ");
    QTest::newRow("after the blank") << u8(" ") << u8("b") << comma << u8(" ,b");
    QTest::newRow("empty to a line") << u8("a") << QString() << comma << u8("a,");
    // A lone quote counts as an empty field.
    QTest::newRow("lone quote is empty") << u8("a") << u8("\"") << comma << u8("a,");
    QTest::newRow("lone quote to empty line") << QString() << u8("\"") << comma << u8(" ");
    QTest::newRow("delimiter quoted") << u8("a") << u8("b,c") << comma << u8("a,\"b,c\"");
    QTest::newRow("delimiter quoted in first field")
        << QString() << u8("b;c") << QChar(u';') << u8("\"b;c\"");
}

void TestTextCsv::addcsvfield()
{
    QFETCH(QString, line);
    QFETCH(QString, field);
    QFETCH(QChar, delimiter);
    QFETCH(QString, expected);
    QorLib::addcsvfield(line, field, delimiter);
    QCOMPARE(line, expected);
}

void TestTextCsv::detectcsvdelimiter_data()
{
    // Only the first line is examined: a given delimiter present there is kept, else the list
    // separator if present, else the first candidate found, with tab tried before ";".
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QChar>("start");
    QTest::addColumn<QChar>("listSeparator");
    QTest::addColumn<QChar>("expected");
    const QChar comma = QLatin1Char(',');
    const QChar semicolon = QLatin1Char(';');
    const QChar tab = QLatin1Char('\t');
    // QChar() is character 0, passed as no delimiter given.
    const QChar none;
    // An empty list leaves the given value untouched, even a character that is no delimiter.
    QTest::newRow("empty list keeps anything")
        << QStringList() << QChar(u'x') << comma << QChar(u'x');
    QTest::newRow("first line decides") << fields("x;1|y,2") << comma << comma << semicolon;
    QTest::newRow("present delimiter kept") << fields("a,b;c") << semicolon << comma << semicolon;
    QTest::newRow("none given, list separator present")
        << fields("a;b,c") << none << semicolon << semicolon;
    QTest::newRow("none given, first candidate found") << fields("a\tb;c") << none << comma << tab;
    QTest::newRow("nothing found keeps given") << fields("abc|a;b") << tab << comma << tab;
    // "|" isn't a candidate, so with nothing found the list separator replaces it.
    QTest::newRow("nothing found, invalid given")
        << fields("abc") << QChar(u'|') << semicolon << semicolon;
}

void TestTextCsv::detectcsvdelimiter()
{
    QFETCH(QStringList, lines);
    QFETCH(QChar, start);
    QFETCH(QChar, listSeparator);
    QFETCH(QChar, expected);
    // Sets the list separator for this row and restores it on any exit.
    const ScopedGlobal<QChar> separator(QorFormatsettings.ListSeparator, listSeparator);
    QChar delim = start;
    QorLib::detectcsvdelimiter(lines, delim);
    QCOMPARE(delim, expected);
}

QTEST_GUILESS_MAIN(TestTextCsv)
#include "tst_textcsv.moc"
