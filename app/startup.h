#pragma once

#include "data/fbclient.h"

#include <QString>
#include <QStringList>

namespace kx {

// Settings file of the workstation: Fabrionbliv.ini in ApplicationFolder.
namespace settings {
QString filePath();
inline const char *dataSourceSection()
{
    return "FabrionKx";
}
inline const char *layoutSection()
{
    return "Software\\FabrionKx";
}
QString readDataSource(); // cbDS_Text, empty when missing
bool writeDataSource(const QString &text);
bool readAutoLayout(); // cbAutoLyt_Checked, non-zero means on
// The log-in for a data source on a server: ServerUser and ServerPassword of [FabrionKx].
// An empty user means none is set (the fixed log-in applies).
ServerLogin readServerLogin();
bool writeAutoLayout(bool on);
} // namespace settings

// The start-up steps that decide the data source and open it, apart from any window.
class Startup
{
public:
    // Step 3 to 6: reads cbDS_Text; an empty one becomes ApplicationFolder + "kx.fdb" and is
    // written at once. Returns the DataSourcePath (also stored in session()). The server log-in
    // of the settings file, if any, is taken on the way (setConfiguredServerLogin).
    static QString resolveDataSource();
    // Step 6: ConnectDatabase with the log-in of the data source (serverLogin(path)): the fixed
    // start-up credentials, or for a server those the settings file names.
    static bool connect(const QString &path);
    static QString startupUser() { return serverLogin().user; }
    static QString startupPassword() { return serverLogin().password; }

    // Names (without folder) of the "*.FDB" files in ApplicationFolder, any case.
    static QStringList dataSourceChoices();
    // Save-settings: writes cbDS_Text; returns the message to show.
    static QString saveDataSource(const QString &text);
    static QString savedMessage();

    // Web-address box: "http://" is put in front of an address that lacks it.
    static QString webAddress(const QString &typed);
    static QString defaultWebAddress();
    static QStringList presetWebAddresses();

    // Home page information bars.
    static QStringList versionLines();
    static QStringList systemInfoLines();
    static QString ramLine(const QString &label, quint64 bytes);
    // The name of a user ID in the system's account database; empty when it has none. The
    // "Computer" line takes the user from it when the environment names none.
    static QString accountName(uint uid);
};

} // namespace kx
