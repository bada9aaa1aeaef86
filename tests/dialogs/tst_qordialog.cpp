// The message dialog on its own: button row, answers, message layout and the input modes.
#include "qordialogu.h"
#include "qortestmodal.h"
#include "qorwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <algorithm>

using namespace QorLib;

namespace {

QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

QList<QPushButton *> buttonRow(QWidget *dialog)
{
    QList<QPushButton *> row =
        dialog->findChild<QWidget *>(QStringLiteral("BottomPnl"))->findChildren<QPushButton *>();
    std::sort(row.begin(), row.end(),
              [](const QPushButton *a, const QPushButton *b) { return a->x() < b->x(); });
    return row;
}

TMsgDlgButtons buttonSet(const QList<int> &kinds)
{
    TMsgDlgButtons set;
    for (int kind : kinds)
        set |= static_cast<TMsgDlgBtn>(kind);
    return set;
}

template <class T>
T *control(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

enum Mode { Input, Password, Check, Combo, Date, Memo };

void switchMode(TQorDialogFrm &dialog, Mode mode)
{
    switch (mode) {
    case Input:
        dialog.setInputMode(true);
        break;
    case Password:
        dialog.setPasswordMode(true);
        break;
    case Check:
        dialog.setCheckMode(true);
        break;
    case Combo:
        dialog.setComboMode(true);
        break;
    case Date:
        dialog.setDateMode(true);
        break;
    case Memo:
        dialog.setMemoMode(true);
        break;
    }
}

// A dialog configured the way the message routines do it.
void configure(TQorDialogFrm &dialog, const QString &message, const QString &title,
               TMsgDlgButtons buttons = {mbOK, mbCancel}, TMsgDlgBtn defaultButton = mbOK)
{
    dialog.setDlgType(mtInformation);
    dialog.setMessageStr(message);
    dialog.setTitleStr(title);
    dialog.setButtons(buttons);
    dialog.setDefaultBtn(defaultButton);
}

QString lines(int count)
{
    QStringList text;
    for (int i = 1; i <= count; ++i)
        text << QStringLiteral("Line %1 of the message").arg(i);
    return text.join(QLatin1Char('\n'));
}

} // namespace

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
    void modeControls_data();
    void modeControls();
    void textModesRoundTrip_data();
    void textModesRoundTrip();
    void checkModeRoundTrip_data();
    void checkModeRoundTrip();
    void comboModeShows_data();
    void comboModeShows();
    void comboModeUserChanges_data();
    void comboModeUserChanges();
    void dateMode_data();
    void dateMode();
    void keepMessagesOnTop();
    void applicationHookSuspendedWhileEditing();
};

void TestQorDialog::buttonRowLayout_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<int>("defaultKind");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");

    QTest::newRow("Yes No, default No")
        << QList<int>{mbNo, mbYes} << int(mbNo) << strings({"Yes", "No"})
        << strings({"&Yes", "&No"});
    QTest::newRow("OK alone") << QList<int>{mbOK} << int(mbOK) << strings({"OK"})
                              << strings({"OK"});
    QTest::newRow("Help, Cancel, OK in kind order")
        << QList<int>{mbHelp, mbCancel, mbOK} << int(mbCancel)
        << strings({"OK", "Cancel", "Help"}) << strings({"OK", "Cancel", "&Help"});
    QTest::newRow("the to-all kinds")
        << QList<int>{mbYesToAll, mbNoToAll, mbAll, mbClose} << int(mbYesToAll)
        << strings({"All", "NoToAll", "YesToAll", "Close"})
        << strings({"&All", "N&o to All", "Yes to &All", "&Close"});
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
    QCOMPARE(dialog.Buttons(), buttonSet(kinds));

    QStringList shownNames;
    QStringList shownCaptions;
    QString defaultName;
    QString focusName;
    QList<QRect> bounds;
    int panelWidth = 0;
    const QString defaultButtonName = QString(ButtonNames[defaultKind]);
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
    for (int i = 0; i < bounds.size(); ++i) {
        QCOMPARE(bounds[i].size(), QSize(75, 25));
        QCOMPARE(bounds[i].top(), 11);
        if (i > 0)
            QCOMPARE(bounds[i].left(), bounds[i - 1].left() + 75 + 4);
    }
    QCOMPARE(bounds.last().left() + bounds.last().width(), panelWidth - 24);
    QCOMPARE(result, ModalResults[defaultKind]);
}

void TestQorDialog::buttonResults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("result");
    const std::pair<const char *, int> rows[] = {
        {"Yes", 6},   {"No", 7},  {"OK", 1},       {"Cancel", 2},   {"Abort", 3}, {"Retry", 4},
        {"Ignore", 5}, {"All", 12}, {"NoToAll", 13}, {"YesToAll", 14}, {"Close", 8}};
    for (const auto &[name, result] : rows) {
        const auto kind = static_cast<int>(std::find(ButtonNames.begin(), ButtonNames.end(),
                                                     QLatin1String(name))
                                           - ButtonNames.begin());
        QTest::newRow(name) << kind << result;
    }
}

void TestQorDialog::buttonResults()
{
    QFETCH(int, kind);
    QFETCH(int, result);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Answer"), QString(),
              buttonSet({kind, mbOK, mbHelp}), mbHelp);
    auto answer = QorTest::clickWhenModal(QString(ButtonNames[kind]));
    QCOMPARE(dialog.exec(), result);
    QVERIFY(answer->done);
}

void TestQorDialog::helpNeverCloses()
{
    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Need help?"), QString(), {mbOK, mbHelp}, mbHelp);
    bool openAfterHelp = false;
    auto answer = QorTest::whenModal(QorTest::isModal<TQorDialogFrm>(), [&](QWidget *modal) {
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
    QTest::newRow("Yes No, default No") << QList<int>{mbYes, mbNo} << int(mbNo) << 7;
    QTest::newRow("Yes No, default Yes") << QList<int>{mbYes, mbNo} << int(mbYes) << 6;
    QTest::newRow("OK Cancel, default Cancel") << QList<int>{mbOK, mbCancel} << int(mbCancel) << 2;
}

void TestQorDialog::enterAnswersDefault()
{
    QFETCH(QList<int>, kinds);
    QFETCH(int, defaultKind);
    QFETCH(int, result);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Sure?"), QString(), buttonSet(kinds),
              static_cast<TMsgDlgBtn>(defaultKind));
    auto answer =
        QorTest::pressKeyWhenModal(Qt::Key_Return, QorTest::isModal<TQorDialogFrm>());
    QCOMPARE(dialog.exec(), result);
    QVERIFY(answer->done);
}

void TestQorDialog::escapeAnswersCancel()
{
    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Sure?"), QString(), {mbYes, mbNo}, mbYes);
    auto answer =
        QorTest::pressKeyWhenModal(Qt::Key_Escape, QorTest::isModal<TQorDialogFrm>());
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

    QTest::newRow("one line under a title") << "Notice" << 1 << 71 << false << 213;
    QTest::newRow("no title: message moves up") << "" << 1 << 16 << false << 213;
    QTest::newRow("eight lines grow the window") << "Notice" << 8 << 71 << false << 0;
    QTest::newRow("sixty lines are cut at 200") << "Notice" << 60 << 71 << true
                                                << 71 + 200 + 48 + 10;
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
    QCOMPARE(message.left(), 67);
    QVERIFY2(message.x() + message.width() <= form.width() - RIGHT_OFFSET, "message runs off");
    QCOMPARE(message.height() == 200, cut);
    QVERIFY(message.height() <= 200);
    if (formHeight == 0)
        QCOMPARE(form.height(), message.y() + message.height() + 48 + 10);
    else
        QCOMPARE(form.height(), formHeight);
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
    const QImage shown = control<QLabel>(&dialog, "Image")->pixmap().toImage();
    const QImage expected = dialog.style()
                                ->standardIcon(static_cast<QStyle::StandardPixmap>(icon))
                                .pixmap(QSize(32, 32))
                                .toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, expected);
}

void TestQorDialog::modeControls_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("yellow");
    QTest::newRow("input") << int(Input) << "EditBox" << true;
    QTest::newRow("password") << int(Password) << "EditBox" << false;
    QTest::newRow("check") << int(Check) << "ChkBox" << false;
    QTest::newRow("combo") << int(Combo) << "ComboBox" << false;
    QTest::newRow("date") << int(Date) << "DateTimePicker" << false;
    QTest::newRow("memo") << int(Memo) << "Memo" << false;
}

void TestQorDialog::modeControls()
{
    QFETCH(int, mode);
    QFETCH(QString, shown);
    QFETCH(bool, yellow);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Enter a value"), QStringLiteral("Value"));
    const QPoint editPos = control<QWidget>(&dialog, "EditBox")->pos();
    switchMode(dialog, static_cast<Mode>(mode));

    const QStringList inputs =
        strings({"EditBox", "ChkBox", "ComboBox", "DateTimePicker", "Memo"});
    for (const QString &name : inputs) {
        const QWidget *input = dialog.findChild<QWidget *>(name);
        QCOMPARE(isVisibleSetting(input), name == shown);
    }
    QCOMPARE(dialog.findChild<QWidget *>(shown)->pos(), editPos);
    QCOMPARE(dialog.palette().color(QPalette::Window) == QColor(255, 253, 210), yellow);
    if (mode == Password)
        QCOMPARE(control<QLineEdit>(&dialog, "EditBox")->echoMode(), QLineEdit::Password);

    // Whatever the mode, the control stays above the buttons once shown.
    QRect input;
    int panelTop = 0;
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        input = modal->findChild<QWidget *>(shown)->geometry();
        panelTop = control<QWidget>(modal, "BottomPnl")->y();
    });
    dialog.exec();
    QVERIFY(answer->done);
    QVERIFY(input.y() + input.height() <= panelTop);
}

void TestQorDialog::textModesRoundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("typed"); // empty: the user leaves the text alone
    QTest::addColumn<QString>("result");
    QTest::newRow("edit, untouched") << int(Input) << "Folder" << "" << "Folder";
    QTest::newRow("edit, retyped") << int(Input) << "Folder" << "Archive" << "Archive";
    QTest::newRow("password, retyped") << int(Password) << "" << "s3cret" << "s3cret";
    QTest::newRow("memo, untouched") << int(Memo) << "first\nsecond" << "" << "first\nsecond";
    QTest::newRow("memo, retyped") << int(Memo) << "first\nsecond" << "third" << "third";
}

void TestQorDialog::textModesRoundTrip()
{
    QFETCH(int, mode);
    QFETCH(QString, value);
    QFETCH(QString, typed);
    QFETCH(QString, result);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Enter a value"), QStringLiteral("Value"));
    switchMode(dialog, static_cast<Mode>(mode));
    dialog.setValue(value);

    QString shown;
    QString focused;
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        auto *edit = control<QLineEdit>(modal, "EditBox");
        auto *memo = control<QPlainTextEdit>(modal, "Memo");
        QWidget *input = mode == Memo ? static_cast<QWidget *>(memo) : edit;
        shown = mode == Memo ? memo->toPlainText() : edit->text();
        focused = modal->focusWidget() ? modal->focusWidget()->objectName() : QString();
        if (typed.isEmpty())
            return;
        if (mode == Memo)
            memo->selectAll();
        else
            edit->selectAll();
        QTest::keyClicks(input, typed);
    });
    QCOMPARE(dialog.exec(), int(mrOk));
    QVERIFY(answer->done);
    QCOMPARE(shown, value);
    QCOMPARE(focused, QString::fromLatin1(mode == Memo ? "Memo" : "EditBox"));
    QCOMPARE(dialog.Value().toString(), result);
}

void TestQorDialog::checkModeRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("click");
    QTest::addColumn<bool>("shownChecked");
    QTest::addColumn<bool>("result");
    QTest::newRow("true, clicked off") << QVariant(true) << true << true << false;
    QTest::newRow("false, clicked on") << QVariant(false) << true << false << true;
    QTest::newRow("text \"true\", untouched") << QVariant(QStringLiteral("true")) << false << true
                                              << true;
    QTest::newRow("no value, untouched") << QVariant() << false << false << false;
}

void TestQorDialog::checkModeRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(bool, click);
    QFETCH(bool, shownChecked);
    QFETCH(bool, result);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Options"), QStringLiteral("Backup"));
    dialog.setCheckMode(true);
    dialog.setCheckCaption(QStringLiteral("Keep a backup"));
    dialog.setValue(value);
    bool checkedAtShow = false;
    QString caption;
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        auto *box = control<QCheckBox>(modal, "ChkBox");
        checkedAtShow = box->isChecked();
        caption = box->text();
        if (click)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    });
    dialog.exec();
    QVERIFY(answer->done);
    QCOMPARE(caption, QStringLiteral("Keep a backup"));
    QCOMPARE(checkedAtShow, shownChecked);
    QCOMPARE(dialog.Value().toBool(), result);
}

void TestQorDialog::comboModeShows_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<bool>("allowNew");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("result");

    QTest::newRow("empty value, no choices")
        << "" << strings({}) << false << strings({""}) << 0 << true << "";
    QTest::newRow("value not among the choices is appended, pick-only")
        << "Kiwi" << strings({"Apple", "Pear"}) << false
        << strings({"Apple", "Pear", "Kiwi"}) << 2 << false << "Kiwi";
    QTest::newRow("empty value shows the first choice, value stays empty")
        << "" << strings({"Apple", "Pear"}) << false << strings({"Apple", "Pear"}) << 0
        << false << "";
    QTest::newRow("value found ignoring case")
        << "pear" << strings({"Apple", "Pear"}) << false << strings({"Apple", "Pear"}) << 1
        << false << "pear";
    QTest::newRow("new entries allowed: stays editable")
        << "Kiwi" << strings({"Apple"}) << true << strings({"Apple", "Kiwi"}) << 1 << true
        << "Kiwi";
}

void TestQorDialog::comboModeShows()
{
    QFETCH(QString, value);
    QFETCH(QStringList, choices);
    QFETCH(bool, allowNew);
    QFETCH(QStringList, items);
    QFETCH(int, index);
    QFETCH(bool, editable);
    QFETCH(QString, result);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Fruit"), QStringLiteral("Choose"));
    dialog.setComboMode(true);
    dialog.setValue(value);
    dialog.setValues(choices);
    dialog.setAllowNewEntry(allowNew);
    QStringList shownItems;
    int shownIndex = -2;
    bool shownEditable = false;
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        auto *combo = control<QComboBox>(modal, "ComboBox");
        for (int i = 0; i < combo->count(); ++i)
            shownItems << combo->itemText(i);
        shownIndex = combo->currentIndex();
        shownEditable = combo->isEditable();
    });
    dialog.exec();
    QVERIFY(answer->done);
    QCOMPARE(shownItems, items);
    QCOMPARE(shownIndex, index);
    QCOMPARE(shownEditable, editable);
    QCOMPARE(dialog.Value().toString(), result);
    QCOMPARE(dialog.Values(), choices);
}

void TestQorDialog::comboModeUserChanges_data()
{
    QTest::addColumn<bool>("allowNew");
    QTest::addColumn<QString>("typed"); // empty: the user picks the next choice with the arrow key
    QTest::addColumn<QString>("result");
    QTest::newRow("picking the next choice") << false << "" << "Pear";
    QTest::newRow("typing a new entry") << true << "Plum" << "Plum";
}

void TestQorDialog::comboModeUserChanges()
{
    QFETCH(bool, allowNew);
    QFETCH(QString, typed);
    QFETCH(QString, result);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Fruit"), QStringLiteral("Choose"));
    dialog.setComboMode(true);
    dialog.setValue(QStringLiteral("Apple"));
    dialog.setValues({QStringLiteral("Apple"), QStringLiteral("Pear")});
    dialog.setAllowNewEntry(allowNew);
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        auto *combo = control<QComboBox>(modal, "ComboBox");
        if (typed.isEmpty()) {
            QTest::keyClick(combo, Qt::Key_Down);
            return;
        }
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), typed);
    });
    dialog.exec();
    QVERIFY(answer->done);
    QCOMPARE(dialog.Value().toString(), result);
}

void TestQorDialog::dateMode_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDate>("shown"); // invalid: today
    QTest::addColumn<QDate>("picked"); // invalid: the user leaves the date alone
    QTest::addColumn<QString>("result"); // "today": the shown date, stored on leaving the picker
    QTest::newRow("250101 shows 1 January 2025")
        << QVariant(QStringLiteral("250101")) << QDate(2025, 1, 1) << QDate() << "250101";
    QTest::newRow("the number 250101 too")
        << QVariant(250101) << QDate(2025, 1, 1) << QDate() << "250101";
    QTest::newRow("picking 3 March 2026 stores 260303")
        << QVariant(QStringLiteral("250101")) << QDate(2025, 1, 1) << QDate(2026, 3, 3)
        << "260303";
    QTest::newRow("empty value shows today")
        << QVariant(QString()) << QDate() << QDate() << "today";
    QTest::newRow("month 13 shows today")
        << QVariant(QStringLiteral("261399")) << QDate() << QDate() << "today";
}

void TestQorDialog::dateMode()
{
    QFETCH(QVariant, value);
    QFETCH(QDate, shown);
    QFETCH(QDate, picked);
    QFETCH(QString, result);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Date of the backup"), QStringLiteral("Date"));
    dialog.setDateMode(true);
    dialog.setValue(value);
    QDate dateAtShow;
    const QDate today = QDate::currentDate();
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        auto *picker = control<QDateEdit>(modal, "DateTimePicker");
        dateAtShow = picker->date();
        if (!picked.isValid())
            return;
        picker->setDate(picked);
        picker->clearFocus(); // leaving the picker
    });
    dialog.exec();
    QVERIFY(answer->done);
    QCOMPARE(dateAtShow, shown.isValid() ? shown : today);
    if (result == QLatin1String("today"))
        result = today.toString(QStringLiteral("yyMMdd"));
    QCOMPARE(dialog.Value().toString(), result);
}

void TestQorDialog::keepMessagesOnTop()
{
    for (bool onTop : {false, true}) {
        QorDialog_KeepMessagesontop = onTop;
        TQorDialogFrm dialog;
        configure(dialog, QStringLiteral("Stay"), QString(), {mbOK}, mbOK);
        bool flagged = !onTop;
        auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
            flagged = modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        });
        dialog.exec();
        QorDialog_KeepMessagesontop = false;
        QVERIFY(answer->done);
        QCOMPARE(flagged, onTop);
    }
}

// No application-wide hook runs while the edit box has the focus; the hook comes back after.
void TestQorDialog::applicationHookSuspendedWhileEditing()
{
    QObject hook;
    setApplicationMessageHook(&hook);
    {
        TQorDialogFrm dialog;
        configure(dialog, QStringLiteral("Name"), QStringLiteral("Enter"));
        dialog.setInputMode(true);
        QObject *hookWhileEditing = &hook;
        bool editFocused = false;
        auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
            editFocused = control<QLineEdit>(modal, "EditBox")->hasFocus();
            hookWhileEditing = applicationMessageHook();
        });
        dialog.exec();
        QVERIFY(answer->done);
        QVERIFY(editFocused);
        QCOMPARE(hookWhileEditing, nullptr);
        QCOMPARE(applicationMessageHook(), &hook);
    }
    QCOMPARE(applicationMessageHook(), &hook);
    setApplicationMessageHook(nullptr);
}

QTEST_MAIN(TestQorDialog)
#include "tst_qordialog.moc"
