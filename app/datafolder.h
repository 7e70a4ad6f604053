#pragma once

#include <QString>
#include <QStringList>

namespace kx {

// Where the files the program names without a folder live (ApplicationFolder: the settings file,
// the default database, the home-page pictures, the grid layout files).
//
// The rule:
// - A program run from a folder of its own that it may write to (the build folder, a copied
//   folder) keeps them beside itself, as always.
// - An installed program (its folder is PREFIX/bin and the delivered files lie in
//   PREFIX/share/fabrionkx), or one whose folder it may not write to, keeps them in the user's
//   data folder. That holds for an installed program run by an administrator too, who may write
//   to PREFIX/bin but must not leave a settings file there.
// - Without a user data folder (no home folder) the program's folder is all there is.
//
// On the first start in a user data folder the delivered pictures are copied there and the
// default database is created from the schema scripts, as "kxdb create" does.

// What the decision is made from; probeDataFolderFacts() reads it from the machine.
struct DataFolderFacts
{
    QString programFolder; // folder of the executable
    bool programFolderWritable = false;
    QString deliveredFolder; // PREFIX/share/fabrionkx beside the program's folder, when it exists
    QString userDataFolder; // the user's data folder for the program; empty when unknown
};

struct DataFolderChoice
{
    QString folder; // becomes ApplicationFolder (with a trailing "/")
    bool prepare = false; // a user data folder: filled on first start
    QString picturesFrom; // folder with the delivered pictures (when prepare)
    QString schemaFrom; // folder with the schema scripts; empty: those built into the program

    bool operator==(const DataFolderChoice &) const = default;
};

DataFolderChoice chooseDataFolder(const DataFolderFacts &facts);

// The facts for an executable in programFolder: whether it may write there, the delivered files
// in ../share/fabrionkx, and QStandardPaths::AppDataLocation (needs the application name set).
DataFolderFacts probeDataFolderFacts(const QString &programFolder);

// Fills a user data folder on first start: creates it, copies each delivered picture that is not
// there yet, and creates the default database ("kx.fdb" in the folder) when the settings file
// names no data source or names that file, and it does not exist. Existing files are never
// replaced. Returns the failures as texts (empty when all went well). The settings file is read
// from ApplicationFolder, so that is set to choice.folder first.
QStringList prepareDataFolder(const DataFolderChoice &choice);

// Program start: points the database engine at the user's lock folder (data/lockfolder.h),
// decides ApplicationFolder for the running executable, sets it and prepares a user data folder;
// failures are written to standard error (start-up then reports a missing picture or database in
// its own words).
void setUpApplicationFolder();

} // namespace kx
