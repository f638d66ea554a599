#pragma once

#include <QString>

// The run's private working directory: tempRoot + "/" + workName + "/",
// holding "config.ini" and the "Data" folder. Set by main; prepareWorkDirs
// draws another name when the first is taken.
extern QString tempRoot;
extern QString workName;
extern QString workDir;

// The temporary folder named by TMP (on Windows as the wide text Windows holds,
// elsewhere UTF-8 up to its first zero byte). Where TMP is unset or empty, the
// platform's temporary folder.
QString tempRootFromEnvironment();
// A working directory's name: "zelk", five random digits, ".tmp".
QString drawWorkName();
// root + "/" + name + "/", every backslash turned into "/".
QString composeWorkDir(const QString &root, const QString &name);

// Creates the working directory afresh, then its "Data" folder (up to 10
// attempts). A name already taken by anything (a folder, a file, a link) is
// never used: another is drawn, a bounded number of times, and workName and
// workDir follow the name used. Turns the backslashes in tempRoot into "/".
// False when no directory could be created.
bool prepareWorkDirs();
// Whether the working directory is one this run created, still in place, and
// so its own to remove.
bool ownsWorkDir();
