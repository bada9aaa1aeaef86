// The message dialog's input modes: which control shows, and the value's round trip.
#include "common/dialogs/qorwidgets.h"
#include "dialogtestsupport.h"
#include "tests/support/qortestmodal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace QorLib;
using namespace DialogTest;

class TestQorDialogInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
    void applicationHookSuspendedWhileEditing();
};

// Rows pair each mode with the one control expected to be visible after switching to it. Only the
// plain Input mode expects the yellow window colour.
void TestQorDialogInput::modeControls_data()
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

// The layout is checked twice. Visibility and position are checked before the dialog is shown. The
// control's place above BottomPnl is checked while exec() has the dialog open.
void TestQorDialogInput::modeControls()
{
    QFETCH(int, mode);
    QFETCH(QString, shown);
    QFETCH(bool, yellow);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Enter a value"), QStringLiteral("Value"));
    // The edit box position is read before switching modes. The check further down then shows that
    // the control of any mode takes the edit box's place.
    const QPoint editPos = control<QWidget>(&dialog, "EditBox")->pos();
    switchMode(dialog, static_cast<Mode>(mode));

    // These are the five input controls. In every row exactly one of them, the one named by shown,
    // must be set visible, and the other four must not.
    const QStringList inputs
        = textList({ "EditBox", "ChkBox", "ComboBox", "DateTimePicker", "Memo" });
    for (const QString &name : inputs) {
        const QWidget *input = dialog.findChild<QWidget *>(name);
        QCOMPARE(isVisibleSetting(input), name == shown);
    }
    QCOMPARE(dialog.findChild<QWidget *>(shown)->pos(), editPos);
    // The comparison is true only when the window colour equals this value. So the Input row
    // checks that the colour is set, and the other five rows check that it is not.
    QCOMPARE(dialog.palette().color(QPalette::Window) == QColor(255, 253, 210), yellow);
    if (mode == Password)
        QCOMPARE(control<QLineEdit>(&dialog, "EditBox")->echoMode(), QLineEdit::Password);

    // Whatever the mode, the control stays above the buttons once shown.
    QRect input;
    int panelTop = 0;
    // The geometry is read inside the callback, while exec() has the dialog on screen.
    // answer->done then confirms that the callback ran and OK was pressed.
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        input = modal->findChild<QWidget *>(shown)->geometry();
        panelTop = control<QWidget>(modal, "BottomPnl")->y();
    });
    dialog.exec();
    QVERIFY(answer->done);
    // The control's bottom edge is y plus height. For example, a control at y 40 that is 25 high
    // ends at 65, so BottomPnl must start at 65 or lower.
    QVERIFY(input.y() + input.height() <= panelTop);
}

// Each row gives the mode, the preset value, what the user types over it, and the value expected
// from Value() after OK.
void TestQorDialogInput::textModesRoundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("typed"); // empty: the user leaves the text alone
    QTest::addColumn<QString>("result");
    QTest::newRow("edit, untouched") << int(Input) << "Folder"
                                     << ""
                                     << "Folder";
    QTest::newRow("edit, retyped") << int(Input) << "Folder"
                                   << "Archive"
                                   << "Archive";
    // The password row starts empty, so only the typed text can reach the result.
    QTest::newRow("password, retyped") << int(Password) << ""
                                       << "s3cret"
                                       << "s3cret";
    // Memo values carry a line break. The untouched row shows that the break survives the round
    // trip.
    QTest::newRow("memo, untouched") << int(Memo) << "first\nsecond"
                                     << ""
                                     << "first\nsecond";
    QTest::newRow("memo, retyped") << int(Memo) << "first\nsecond"
                                   << "third"
                                   << "third";
}

void TestQorDialogInput::textModesRoundTrip()
{
    QFETCH(int, mode);
    QFETCH(QString, value);
    QFETCH(QString, typed);
    QFETCH(QString, result);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Enter a value"), QStringLiteral("Value"));
    switchMode(dialog, static_cast<Mode>(mode));
    // The value is set after switchMode. The callback reads it back from Memo or EditBox,
    // whichever the mode uses.
    dialog.setValue(value);

    QString shown;
    QString focused;
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        auto *edit = control<QLineEdit>(modal, "EditBox");
        auto *memo = control<QPlainTextEdit>(modal, "Memo");
        // Memo mode types into the QPlainTextEdit. Input and Password both type into the EditBox
        // line edit.
        QWidget *input = mode == Memo ? static_cast<QWidget *>(memo) : edit;
        shown = mode == Memo ? memo->toPlainText() : edit->text();
        // The name of the focused widget is recorded to check where the dialog puts focus when
        // shown. An empty string stands for no focus widget.
        focused = modal->focusWidget() ? modal->focusWidget()->objectName() : QString();
        if (typed.isEmpty())
            return;
        // Selecting all first makes keyClicks replace the preset text instead of adding to it. For
        // example, "Folder" retyped as "Archive" gives "Archive", not "FolderArchive".
        if (mode == Memo)
            memo->selectAll();
        else
            edit->selectAll();
        QTest::keyClicks(input, typed);
    });
    // exec() must return mrOk, the code of the OK button. It is cast to int to match exec's return
    // type.
    QCOMPARE(dialog.exec(), int(mrOk));
    QVERIFY(answer->done);
    QCOMPARE(shown, value);
    QCOMPARE(focused, QString::fromLatin1(mode == Memo ? "Memo" : "EditBox"));
    QCOMPARE(dialog.Value().toString(), result);
}

// Each row gives the preset value, whether the box is clicked, the check state shown at start, and
// the bool read back.
void TestQorDialogInput::checkModeRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("click");
    QTest::addColumn<bool>("shownChecked");
    QTest::addColumn<bool>("result");
    QTest::newRow("true, clicked off") << QVariant(true) << true << true << false;
    QTest::newRow("false, clicked on") << QVariant(false) << true << false << true;
    // The string "true" must show checked, so text values are converted too, not only bools.
    QTest::newRow("text \"true\", untouched")
        << QVariant(QStringLiteral("true")) << false << true << true;
    // An invalid QVariant shows unchecked and reads back false.
    QTest::newRow("no value, untouched") << QVariant() << false << false << false;
}

void TestQorDialogInput::checkModeRoundTrip()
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
    // Value() is read as a bool. A click flips the state that was shown, so "true, clicked off"
    // gives false.
    QCOMPARE(dialog.Value().toBool(), result);
}

// Each row gives the preset value, the choice list and the allow-new flag. It then gives the
// items, current index and editability the combo must show, and the value read back.
void TestQorDialogInput::comboModeShows_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<bool>("allowNew");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("result");

    // With no choices and an empty value, the combo holds one empty item and stays editable.
    QTest::newRow("empty value, no choices")
        << "" << textList({}) << false << textList({ "" }) << 0 << true << "";
    // "Kiwi" is not among Apple and Pear, so it is appended at index 2. The combo stays pick-only
    // because new entries are off.
    QTest::newRow("value not among the choices is appended, pick-only")
        << "Kiwi" << textList({ "Apple", "Pear" }) << false << textList({ "Apple", "Pear", "Kiwi" })
        << 2 << false << "Kiwi";
    QTest::newRow("empty value shows the first choice, value stays empty")
        << "" << textList({ "Apple", "Pear" }) << false << textList({ "Apple", "Pear" }) << 0
        << false << "";
    // "pear" matches "Pear" at index 1 ignoring case. Value() still returns the caller's own
    // spelling, "pear".
    QTest::newRow("value found ignoring case")
        << "pear" << textList({ "Apple", "Pear" }) << false << textList({ "Apple", "Pear" }) << 1
        << false << "pear";
    QTest::newRow("new entries allowed: stays editable")
        << "Kiwi" << textList({ "Apple" }) << true << textList({ "Apple", "Kiwi" }) << 1 << true
        << "Kiwi";
}

void TestQorDialogInput::comboModeShows()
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
    // -2 starts outside the range of currentIndex, which is -1 when no item is current. So a
    // callback that never ran cannot match by chance.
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
    // Values() must return the list exactly as given. An appended value such as Kiwi therefore
    // appears in the combo but not in the choice list.
    QCOMPARE(dialog.Values(), choices);
}

void TestQorDialogInput::comboModeUserChanges_data()
{
    QTest::addColumn<bool>("allowNew");
    // The preset value is always Apple out of Apple and Pear.
    QTest::addColumn<QString>("typed"); // empty: the user picks the next choice with the arrow key
    QTest::addColumn<QString>("result");
    QTest::newRow("picking the next choice") << false << ""
                                             << "Pear";
    QTest::newRow("typing a new entry") << true << "Plum"
                                        << "Plum";
}

void TestQorDialogInput::comboModeUserChanges()
{
    QFETCH(bool, allowNew);
    QFETCH(QString, typed);
    QFETCH(QString, result);

    TQorDialogFrm dialog;
    configure(dialog, QStringLiteral("Fruit"), QStringLiteral("Choose"));
    dialog.setComboMode(true);
    dialog.setValue(QStringLiteral("Apple"));
    dialog.setValues({ QStringLiteral("Apple"), QStringLiteral("Pear") });
    dialog.setAllowNewEntry(allowNew);
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        auto *combo = control<QComboBox>(modal, "ComboBox");
        if (typed.isEmpty()) {
            // The Down key moves the pick-only combo from Apple to the next choice, Pear.
            QTest::keyClick(combo, Qt::Key_Down);
            return;
        }
        // QComboBox gives a lineEdit only when the combo is editable, which allowNew makes it in
        // this row. Selecting all makes "Plum" replace "Apple".
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), typed);
    });
    dialog.exec();
    QVERIFY(answer->done);
    QCOMPARE(dialog.Value().toString(), result);
}

// Each row gives a value, the date the picker must show, an optional date the user picks, and the
// text Value() must return.
void TestQorDialogInput::dateMode_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDate>("shown"); // invalid: today
    QTest::addColumn<QDate>("picked"); // invalid: the user leaves the date alone
    QTest::addColumn<QString>("result"); // "today": the shown date, stored on leaving the picker
    QTest::newRow("250101 shows 1 January 2025")
        << QVariant(QStringLiteral("250101")) << QDate(2025, 1, 1) << QDate() << "250101";
    // An int is accepted like its text form and comes back as the same six digits.
    QTest::newRow("the number 250101 too")
        << QVariant(250101) << QDate(2025, 1, 1) << QDate() << "250101";
    QTest::newRow("picking 3 March 2026 stores 260303")
        << QVariant(QStringLiteral("250101")) << QDate(2025, 1, 1) << QDate(2026, 3, 3) << "260303";
    QTest::newRow("empty value shows today")
        << QVariant(QString()) << QDate() << QDate() << "today";
    // 13 is no valid month, so the picker falls back to today, as it does for an empty value.
    QTest::newRow("month 13 shows today")
        << QVariant(QStringLiteral("261399")) << QDate() << QDate() << "today";
}

void TestQorDialogInput::dateMode()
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
    // Today's date is read once. The same date serves both the shown-date check and the "today"
    // result.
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

// No application-wide hook runs while the edit box has the focus; the hook comes back after.
void TestQorDialogInput::applicationHookSuspendedWhileEditing()
{
    QObject hook;
    // A local QObject is installed as the hook. The dialog must take it out while its edit box has
    // focus and put the same object back.
    setApplicationMessageHook(&hook);
    {
        TQorDialogFrm dialog;
        configure(dialog, QStringLiteral("Name"), QStringLiteral("Enter"));
        dialog.setInputMode(true);
        // This starts as &hook, so the comparison below passes only if the callback saw null.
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
        // The hook is back by the time exec() returns, while the dialog still exists.
        QCOMPARE(applicationMessageHook(), &hook);
    }
    // The hook is still the same after the dialog is destroyed, so destruction neither clears nor
    // replaces it.
    QCOMPARE(applicationMessageHook(), &hook);
    // The hook is cleared before the local QObject goes out of scope, so the global setting never
    // holds a destroyed object.
    setApplicationMessageHook(nullptr);
}

QTEST_MAIN(TestQorDialogInput)
#include "tst_qordialoginput.moc"
