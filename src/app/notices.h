#pragma once

#include <QString>

// Modal notices: one application-modal box each, title "Notice", one OK
// button that is the default. Each returns once the user has closed its box.
void showConnectError();
void showRemoteDataCorrupted();
// `fileName` is NUL-terminated UTF-8.
void showReadError(const char *fileName);
// The text of that notice, whole however long the name.
QString readErrorText(const char *fileName);
void showUrlLoadError();
void showUrlCopied();
void showUrlResolveError();
void showInvalidXml();
// The information box of "&Copy Link" when no version is chosen.
void showChooseModel();
