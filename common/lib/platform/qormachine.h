#pragma once
// The machine's own settings: the folder that holds them, its two files, and every section, key and
// default read from them. This is also where a run decides which settings it may trust: a run as
// root (the privileged helper, an administrator's script) uses only a folder and files that root
// owns and nobody else can change.

#include <QString>

namespace QorLib {
class TQorIniFile;
}

namespace QorLib::Machine {

// The launcher's file: the programs folder and the shared files folder.
inline constexpr char LauncherFile[] = "KelmoraStart.ini";
// The suite's file: scramble key, code page, installs, web update, languages.
inline constexpr char SuiteFile[] = "Kelmora.ini";

struct Setting {
    const char *file;
    const char *section;
    const char *key;
    const char *fallback;
};

inline constexpr Setting ProgramsFolder { LauncherFile, "Config", "Folder", "" };
inline constexpr Setting FilesFolder { LauncherFile, "Config", "DataFolder", "" };

inline constexpr Setting ScrambleKey { SuiteFile, "Security", "ScrambleKey", "Pelican Rock Mill" };
inline constexpr Setting CodePage { SuiteFile, "Platform", "CodePage", "1252" };
// The largest program an install copies, in MiB: a runaway file on the share must not fill the disk.
inline constexpr Setting MaxProgramMB { SuiteFile, "Install", "MaxProgramMB", "1024" };

inline constexpr Setting WebHost { SuiteFile, "Update", "WebHost", "www.kelmora.example" };
inline constexpr Setting WebFolder { SuiteFile, "Update", "WebFolder", "/srv/kelmora/html/downloads" };
inline constexpr Setting Sender { SuiteFile, "Update", "Sender", "updates@kelmora.example" };
inline constexpr Setting ServicePassword { SuiteFile, "Update", "ServicePassword", "3C7A1E64B0F2D58A" };
inline constexpr Setting SigningKey { SuiteFile, "Update", "SigningKey", "" };
inline constexpr Setting CAFile { SuiteFile, "Update", "CAFile", "" };
inline constexpr Setting ReportTo { SuiteFile, "Update", "ReportTo", "" };
// The largest build a web update downloads, in MiB.
inline constexpr Setting MaxDownloadMB { SuiteFile, "Update", "MaxDownloadMB", "1024" };

inline constexpr Setting TranslateHost { SuiteFile, "Languages", "TranslateHost", "translate.googleapis.com" };

// The settings folder, with a trailing delimiter: the pinned folder; else ALLUSERSPROFILE; else the
// system's (/etc/kelmora).
QString folder();
// folder() + the file's name.
QString file(const char *name);
QString file(const Setting &setting);

// Fixes the folder for the rest of the run, whatever the environment says. The privileged helper
// does this first: its caller's ALLUSERSPROFILE must count for nothing.
void pinFolder(const QString &folder);

// The value, trimmed, or the setting's fallback when it is missing or empty.
QString read(const Setting &setting);
// The same from the settings of another folder (with a trailing delimiter).
QString readIn(const QString &folder, const Setting &setting);
// The same from a file read already (a snapshot of it: several keys, one read).
QString read(const TQorIniFile &ini, const Setting &setting);
int readNumber(const Setting &setting);

// For a run as root: empty when the settings folder and both files (where they exist) belong to
// root and nobody else may write them; otherwise the message that refuses the run. Always empty for
// other users, who are not trusted with anything by what they read.
QString rootTrustProblem();

} // namespace QorLib::Machine
