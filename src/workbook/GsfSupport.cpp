#include "GsfSupport.h"

#include "NativePath.h"

#include <gsf/gsf-utils.h>

namespace GsfSupport {

void init()
{
    static const bool done = [] {
        gsf_init();
        return true;
    }();
    Q_UNUSED(done);
}

QByteArray fileName(const QString& path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return NativePath::encode(path);
#endif
}

} // namespace GsfSupport
