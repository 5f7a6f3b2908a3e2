/*
 * Keeps one process-wide folder layout and answers each path request from it. The layout is
 * computed on the first request and then reused. Both setters store their input and discard the
 * cached layout, so the next request decides again.
 */
#include "AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <optional>

namespace {

struct State
{
    QString chosen;
    QString userTemplates;
    std::optional<FolderLayout> layout;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

namespace AppFolder {

const FolderLayout& layout()
{
    State& s = state();
    if (!s.layout)
        s.layout =
            FolderLayout::choose(s.chosen, QCoreApplication::applicationDirPath(), s.userTemplates);
    // The reference points into the cached optional, so a later setter call leaves it dangling;
    // copy what must outlive that.
    return *s.layout;
}

void setPath(const QString& folder)
{
    state().chosen = folder;
    state().layout.reset();
}

void setUserTemplateFolder(const QString& folder)
{
    state().userTemplates = folder;
    state().layout.reset();
}

QString path()
{
    return layout().dataFolder;
}

QString filePath(const QString& fileName)
{
    return QDir(layout().dataFolder).filePath(fileName);
}

QString configFile(const QString& fileName)
{
    return QDir(layout().configFolder).filePath(fileName);
}

QString templateFile(const QString& fileName)
{
    return QDir(layout().templateFolder).filePath(fileName);
}

} // namespace AppFolder
