#pragma once

#include <QString>

// The run's private working directory: tempRoot + "/" + workName + "/",
// holding "config.ini" and the "Data" folder. Set once by main.
extern QString tempRoot;
extern QString workName;
extern QString workDir;

// The temporary folder named by TMP (UTF-8, up to its first zero byte). Where
// TMP is unset or empty, the platform's temporary folder.
QString tempRootFromEnvironment();
// root + "/" + name + "/", every backslash turned into "/".
QString composeWorkDir(const QString &root, const QString &name);

// Creates the working directory and its "Data" folder where they are missing,
// up to 10 attempts each. Turns the backslashes in tempRoot into "/".
void prepareWorkDirs();
