#pragma once

#include <QString>

namespace qv::test {

// Creates the program's one QGuiApplication on first use (fonts and painting
// need it) and keeps it for the rest of the test program.
void EnsureGuiApplication();

// Loads a font file into the application's font database and returns its
// first family, or an empty text when the file does not load.
QString LoadFontFile(const QString& path);

// DejaVu Sans when installed, else the shipped Liberation Sans in the system
// folder; empty when neither loads.
QString LoadKnownFont();

}  // namespace qv::test
