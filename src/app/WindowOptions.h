#pragma once

#include <QStringList>
#include <optional>

// The window's command line. --help and --version are answered before the window needs a
// display; --carpeta is applied once QApplication has taken its own options (-platform...).
namespace WindowOptions {

// The exit status when argv asks for --help or --version (answered on standard output).
std::optional<int> answerInfoOptions(int argc, char* argv[]);

// Applies --carpeta DIR from QApplication's remaining arguments; anything else is a usage
// error, named on standard error, whose exit status (2) is returned.
std::optional<int> apply(const QStringList& arguments);

} // namespace WindowOptions
