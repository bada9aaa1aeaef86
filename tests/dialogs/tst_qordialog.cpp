// The message dialog's window: button row, answers, message layout and icons.
#include "common/dialogs/qorwidgets.h"
#include "dialogtestsupport.h"
#include "tests/support/qortestmodal.h"

#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QTextLayout>

#include <algorithm>

using namespace QorLib;
using namespace DialogTest;

class TestQorDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonRowLayout_data();
    void buttonRowLayout();
    void buttonResults_data();
    void buttonResults();
    void helpNeverCloses();
    void enterAnswersDefault_data();
    void enterAnswersDefault();
    void escapeAnswersCancel();
    void messageLayout_data();
    void messageLayout();
    void kindIcons_data();
    void kindIcons();
    void keepMessagesOnTop();
    void pathsWrapAtTheirDelimiters_data();
    void pathsWrapAtTheirDelimiters();
};

void TestQorDialog::buttonRowLayout_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<int>("defaultKind");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");

    // Kinds may be given in any order but are shown in a fixed order, so {mbNo, mbYes} appears as
    // Yes, No. OK and Cancel carry no mnemonic ampersand.
    QTest::newRow("Yes No, default No") << QList<int> { mbNo, mbYes } << int(mbNo)
                                        << textList({ "Yes", "No" }) << textList({ "&Yes", "&No" });
    QTest::newRow("OK alone") << QList<int> { mbOK } << int(mbOK) << textList({ "OK" })
                              << textList({ "OK" });
    QTest::newRow("Help, Cancel, OK in kind order")
        << QList<int> { mbHelp, mbCancel, mbOK } << int(mbCancel)
        << textList({ "OK", "Cancel", "Help" }) << textList({ "OK", "Cancel", "&Help" });
    QTest::newRow("the to-all kinds")
        << QList<int> { mbYesToAll, mbNoToAll, mbAll, mbClose } << int(mbYesToAll)
        << textList({ "All", "NoToAll", "YesToAll", "Close" })
        << textList({ "&All", "N&o to All", "Yes to &All", "&Close" });
}

void TestQorDialog::buttonRowLayout()
{
    QFETCH(QList<int>, kinds);
    QFETCH(int, defaultKind);
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Choose"), QString(), buttonSet(kinds),
        static_cast<TMsgDlgBtn>(defaultKind));
    // Buttons() must return exactly the set that was configured.
    QCOMPARE(dialog.Buttons(), buttonSet(kinds));

    QStringList shownNames;
    QStringList shownCaptions;
    QString defaultName;
    QString focusName;
    QList<QRect> bounds;
    int panelWidth = 0;
    // ButtonNames, indexed by kind, gives the object name of the default button. The answer helper
    // clicks that same button.
    const QString defaultButtonName = QString(ButtonNames[defaultKind]);
    // While the dialog is modal, the handler records the button row, the bottom panel's width and
    // the focused control. The default button is then clicked, which makes exec return its result.
    auto answer = QorTest::clickWhenModal(defaultButtonName, [&](QWidget *modal) {
        panelWidth = modal->findChild<QWidget *>(QStringLiteral("BottomPnl"))->width();
        for (QPushButton *button : buttonRow(modal)) {
            shownNames << button->objectName();
            shownCaptions << button->text();
            bounds << button->geometry();
            if (button->isDefault())
                defaultName = button->objectName();
        }
        if (modal->focusWidget())
            focusName = modal->focusWidget()->objectName();
    });
    const int result = dialog.exec();

    QVERIFY(answer->done);
    QCOMPARE(shownNames, names);
    QCOMPARE(shownCaptions, captions);
    QCOMPARE(defaultName, defaultButtonName);
    QCOMPARE(focusName, defaultButtonName);
    // Each button is 75 by 25 at y 11, with 4 pixels between neighbours, so each left edge is 79
    // past the previous one.
    for (int i = 0; i < bounds.size(); ++i) {
        QCOMPARE(bounds[i].size(), QSize(75, 25));
        QCOMPARE(bounds[i].top(), 11);
        if (i > 0)
            QCOMPARE(bounds[i].left(), bounds[i - 1].left() + 75 + 4);
    }
    // The right edge of the last button sits 24 pixels inside the bottom panel's right edge.
    QCOMPARE(bounds.last().left() + bounds.last().width(), panelWidth - 24);
    QCOMPARE(result, ModalResults[defaultKind]);
}

void TestQorDialog::buttonResults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("result");
    // Each button name is paired with the modal result number that clicking it must return.
    const std::pair<const char *, int> rows[] = { { "Yes", 6 }, { "No", 7 }, { "OK", 1 },
        { "Cancel", 2 }, { "Abort", 3 }, { "Retry", 4 }, { "Ignore", 5 }, { "All", 12 },
        { "NoToAll", 13 }, { "YesToAll", 14 }, { "Close", 8 } };
    for (const auto &[name, result] : rows) {
        // A kind is the position of its name in ButtonNames.
        const auto kind = static_cast<int>(
            std::find(ButtonNames.begin(), ButtonNames.end(), QLatin1String(name))
            - ButtonNames.begin());
        QTest::newRow(name) << kind << result;
    }
}

void TestQorDialog::buttonResults()
{
    QFETCH(int, kind);
    QFETCH(int, result);

    TQorDialogFrm dialog;
    // Help is the default, so the result comes from the clicked kind and not from the default
    // button.
    configure(
        dialog, QStringLiteral("Answer"), QString(), buttonSet({ kind, mbOK, mbHelp }), mbHelp);
    auto answer = QorTest::clickWhenModal(QString(ButtonNames[kind]));
    QCOMPARE(dialog.exec(), result);
    QVERIFY(answer->done);
}

void TestQorDialog::helpNeverCloses()
{
    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Need help?"), QString(), { mbOK, mbHelp }, mbHelp);
    bool openAfterHelp = false;
    auto answer = QorTest::whenModal(QorTest::isModal<TQorDialogFrm>(), [&](QWidget *modal) {
        // Help is clicked while the dialog runs. The dialog must still be visible afterwards, and
        // only the OK click ends it, with mrOk.
        QTest::mouseClick(QorTest::modalButton(modal, QStringLiteral("Help")), Qt::LeftButton);
        openAfterHelp = modal->isVisible();
        QTest::mouseClick(QorTest::modalButton(modal, QStringLiteral("OK")), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(mrOk));
    QVERIFY(answer->done);
    QVERIFY(openAfterHelp);
}

void TestQorDialog::enterAnswersDefault_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<int>("defaultKind");
    QTest::addColumn<int>("result");
    QTest::newRow("Yes No, default No") << QList<int> { mbYes, mbNo } << int(mbNo) << 7;
    QTest::newRow("Yes No, default Yes") << QList<int> { mbYes, mbNo } << int(mbYes) << 6;
    QTest::newRow("OK Cancel, default Cancel")
        << QList<int> { mbOK, mbCancel } << int(mbCancel) << 2;
}

void TestQorDialog::enterAnswersDefault()
{
    QFETCH(QList<int>, kinds);
    QFETCH(int, defaultKind);
    QFETCH(int, result);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Sure?"), QString(), buttonSet(kinds),
        static_cast<TMsgDlgBtn>(defaultKind));
    // Return answers with the default button, so with Yes and No and No as the default, exec
    // returns 7.
    auto answer = QorTest::pressKeyWhenModal(Qt::Key_Return, QorTest::isModal<TQorDialogFrm>());
    QCOMPARE(dialog.exec(), result);
    QVERIFY(answer->done);
}

void TestQorDialog::escapeAnswersCancel()
{
    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Sure?"), QString(), { mbYes, mbNo }, mbYes);
    // Escape gives mrCancel even though the set has no Cancel button.
    auto answer = QorTest::pressKeyWhenModal(Qt::Key_Escape, QorTest::isModal<TQorDialogFrm>());
    QCOMPARE(dialog.exec(), int(mrCancel));
    QVERIFY(answer->done);
}

void TestQorDialog::messageLayout_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("messageTop");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<int>("formHeight"); // 0: grown to hold the message above the buttons

    // The message starts at y 71 under a title and at y 16 without one. A message cut at 200
    // pixels gives a height of its top plus 200, plus 48 for the bottom panel, plus 10: 329 with a
    // title and 274 without.
    QTest::newRow("one line under a title") << "Notice" << 1 << 71 << false << 213;
    QTest::newRow("no title: message moves up") << "" << 1 << 16 << false << 213;
    QTest::newRow("eight lines grow the window") << "Notice" << 8 << 71 << false << 0;
    QTest::newRow("sixty lines are cut at 200")
        << "Notice" << 60 << 71 << true << 71 + 200 + 48 + 10;
    QTest::newRow("sixty lines, no title") << "" << 60 << 16 << true << 16 + 200 + 48 + 10;
}

void TestQorDialog::messageLayout()
{
    QFETCH(QString, title);
    QFETCH(int, lineCount);
    QFETCH(int, messageTop);
    QFETCH(bool, cut);
    QFETCH(int, formHeight);

    TQorDialogFrm dialog;
    configure(dialog, lines(lineCount), title);
    QRect message;
    QSize form;
    QRect panel;
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        message = control<QLabel>(modal, "MessageLbl")->geometry();
        form = modal->size();
        panel = control<QWidget>(modal, "BottomPnl")->geometry();
    });
    dialog.exec();
    QVERIFY(answer->done);

    QCOMPARE(message.top(), messageTop);
    // The message always starts 67 pixels from the left and must end at least RIGHT_OFFSET pixels
    // before the form's right edge.
    QCOMPARE(message.left(), 67);
    QVERIFY2(message.x() + message.width() <= form.width() - RIGHT_OFFSET, "message runs off");
    // The height reaches exactly 200 only when the message is cut.
    QCOMPARE(message.height() == 200, cut);
    QVERIFY(message.height() <= 200);
    // A window grown for the message must end 48 plus 10 pixels below the message's bottom.
    if (formHeight == 0)
        QCOMPARE(form.height(), message.y() + message.height() + 48 + 10);
    else
        QCOMPARE(form.height(), formHeight);
    // The bottom panel spans the full width along the bottom and is 48 pixels high.
    QCOMPARE(panel, QRect(0, form.height() - 48, form.width(), 48));
    QVERIFY(message.y() + message.height() <= panel.top());
}

void TestQorDialog::kindIcons_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::newRow("warning") << int(mtWarning) << int(QStyle::SP_MessageBoxWarning);
    QTest::newRow("error") << int(mtError) << int(QStyle::SP_MessageBoxCritical);
    QTest::newRow("information") << int(mtInformation) << int(QStyle::SP_MessageBoxInformation);
    QTest::newRow("confirmation") << int(mtConfirmation) << int(QStyle::SP_MessageBoxQuestion);
    QTest::newRow("custom") << int(mtCustom) << int(QStyle::SP_MessageBoxWarning);
}

void TestQorDialog::kindIcons()
{
    QFETCH(int, kind);
    QFETCH(int, icon);
    TQorDialogFrm dialog;
    dialog.setDlgType(static_cast<TMsgDlgType>(kind));
    // The icon label's pixmap must match the style's standard icon at 32 by 32. A custom kind
    // shows the warning icon.
    const QImage shown = control<QLabel>(&dialog, "Image")->pixmap().toImage();
    const QImage expected = dialog.style()
                                ->standardIcon(static_cast<QStyle::StandardPixmap>(icon))
                                .pixmap(QSize(32, 32))
                                .toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, expected);
}

void TestQorDialog::keepMessagesOnTop()
{
    for (bool onTop : { false, true }) {
        // The option is a global. flagged starts opposite to the expected value, so a handler that
        // never ran fails the check.
        QorDialog_KeepMessagesontop = onTop;
        TQorDialogFrm dialog;
        configure(dialog, QStringLiteral("Stay"), QString(), { mbOK }, mbOK);
        bool flagged = !onTop;
        auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
            flagged = modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        });
        dialog.exec();
        // The option is cleared before any check can return early, so later dialogs are not kept
        // on top.
        QorDialog_KeepMessagesontop = false;
        QVERIFY(answer->done);
        QCOMPARE(flagged, onTop);
    }
}

void TestQorDialog::pathsWrapAtTheirDelimiters_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("width");
    // A Unix path embedded in a sentence, wrapped at three widths.
    const QString copy = QStringLiteral("Cannot copy Kelmora-test.exe in /tmp/kelmora-screens.Xq3/local-copies/"
                                        "Kelmora-test.exe: the folder is read-only");
    QTest::newRow("narrow") << copy << 120;
    QTest::newRow("middling") << copy << 260;
    QTest::newRow("wide") << copy << 420;
    QTest::newRow("Windows path") << QStringLiteral("Missing server folder C:\\Kelmora-Programme\\neu-2026\\")
                                  << 150;
    QTest::newRow("hyphens outside a path still wrap")
        << QStringLiteral("A well-known long-standing re-install of the all-in-one set-up") << 90;
}

// Each line the message is laid out in ends at a blank or after a delimiter that ends a name:
// never inside a name (after a hyphen or a dot) and never between a root "/" and its first name.
void TestQorDialog::pathsWrapAtTheirDelimiters()
{
    QFETCH(QString, message);
    QFETCH(int, width);
    TMessageLabel label;
    label.setWordWrap(true);
    label.setText(message);
    QCOMPARE(label.text(), message);

    // wrappablepaths inserts break characters. Removing U+200B and U+2060 from each line, then
    // checking that the joined lines equal the message, shows these are the only characters it
    // adds.
    const QString laid = wrappablepaths(message);
    QTextLayout layout(laid, label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Each line gets the row's width, as the label would give it.
        line.setLineWidth(width);
        QString text = laid.mid(line.textStart(), line.textLength());
        text.remove(QChar(0x200B)).remove(QChar(0x2060));
        lines << text;
    }
    layout.endLayout();
    QCOMPARE(lines.join(QString()), message);
    const auto isdelimiter = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    qsizetype end = 0;
    // The last line is skipped, since it ends with the message itself. end holds the message
    // offset just past the current line.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString &line = lines.at(i);
        end += line.size();
        const QChar last = line.back();
        // The whole word of the message the line ends in: only a path's words are held to this.
        qsizetype from = end - 1;
        while (from > 0 && !message.at(from - 1).isSpace())
            --from;
        qsizetype to = end;
        while (to < message.size() && !message.at(to).isSpace())
            ++to;
        const QString word = message.mid(from, to - from);
        const bool inPath = std::any_of(word.begin(), word.end(), isdelimiter);
        // A delimiter counts as ending a name only when a non-blank character other than ':' comes
        // before it. A line ending in "/tmp/" passes, while one ending in a lone root "/" or in
        // "C:\" does not.
        const bool afterName = isdelimiter(last) && line.size() > 1 && !line.at(line.size() - 2).isSpace()
            && line.at(line.size() - 2) != QLatin1Char(':');
        QVERIFY2(last.isSpace() || afterName || !inPath, qPrintable(lines.join(QStringLiteral(" | "))));
    }
    // The label's height for this width must leave room for at least as many lines as the layout
    // produced.
    QVERIFY(label.heightForWidth(width) >= lines.size() * label.fontMetrics().lineSpacing());
}

QTEST_MAIN(TestQorDialog)
#include "tst_qordialog.moc"
