#pragma once
// Message kinds, button kinds and modal results shared by the message dialog, the blocking overlay
// and the message routines. The numbers are those every caller compares against (Yes is 6).

#include <QLatin1String>

#include <array>
#include <initializer_list>

namespace QorLib {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// In the order of the platform's message-dialog buttons; the order is the order of the button row.
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrTryAgain = 10,
    mrContinue = 11,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14
};

// A set of button kinds: TMsgDlgButtons{mbYes, mbNo}.
class TMsgDlgButtons
{
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> kinds)
    {
        for (TMsgDlgBtn kind : kinds)
            pBits |= bit(kind);
    }
    constexpr bool contains(TMsgDlgBtn kind) const { return (pBits & bit(kind)) != 0; }
    constexpr bool isEmpty() const { return pBits == 0; }
    constexpr TMsgDlgButtons &operator|=(TMsgDlgBtn kind)
    {
        pBits |= bit(kind);
        return *this;
    }
    constexpr bool operator==(const TMsgDlgButtons &other) const { return pBits == other.pBits; }
    constexpr bool operator!=(const TMsgDlgButtons &other) const { return pBits != other.pBits; }

private:
    static constexpr unsigned bit(TMsgDlgBtn kind) { return 1u << static_cast<unsigned>(kind); }
    unsigned pBits = 0;
};

constexpr int ButtonKindCount = 12;

constexpr std::array<TMsgDlgBtn, ButtonKindCount> DialogButtons { mbYes, mbNo, mbOK, mbCancel,
    mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };

// Object names of the buttons; tests and callers find a dialog's buttons by them.
constexpr std::array<QLatin1String, ButtonKindCount> ButtonNames { QLatin1String("Yes"),
    QLatin1String("No"), QLatin1String("OK"), QLatin1String("Cancel"), QLatin1String("Abort"),
    QLatin1String("Retry"), QLatin1String("Ignore"), QLatin1String("All"), QLatin1String("NoToAll"),
    QLatin1String("YesToAll"), QLatin1String("Help"), QLatin1String("Close") };

constexpr std::array<QLatin1String, ButtonKindCount> ButtonCaptions { QLatin1String("&Yes"),
    QLatin1String("&No"), QLatin1String("OK"), QLatin1String("Cancel"), QLatin1String("&Abort"),
    QLatin1String("&Retry"), QLatin1String("&Ignore"), QLatin1String("&All"),
    QLatin1String("N&o to All"), QLatin1String("Yes to &All"), QLatin1String("&Help"),
    QLatin1String("&Close") };

// Help answers nothing: its result 0 leaves the dialog open.
constexpr std::array<int, ButtonKindCount> ModalResults { mrYes, mrNo, mrOk, mrCancel, mrAbort,
    mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone, mrClose };

constexpr int WIDTH_OFFSET = 80;
constexpr int HEIGHT_OFFSET = 35;
constexpr int RIGHT_OFFSET = 20;

// Keeps every message dialog above the other windows of the desktop. Neither program sets it.
inline bool QorDialog_KeepMessagesontop = false;

// Name of the dynamic property that gives a push button a modal result: a button carrying it closes
// the window it stands on with that result (used by the panel copy of the blocking overlay).
constexpr const char *ModalResultProperty = "ModalResult";

} // namespace QorLib
