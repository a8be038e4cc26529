#include "platform/vcl/toolkit_messages.h"

#include <cstdio>

#include <QString>
#include <QtGlobal>

namespace plat::vcl {

namespace {

QtMessageHandler passed_tO = nullptr;

void filtered(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (passed_tO) {
        passed_tO(type, context, text);
        return;
    }
    // The toolkit's own handler was not handed back: say it as that one would.
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

} // namespace

void filter_toolkit_messages() {
    static const bool installed = [] {
        passed_tO = qInstallMessageHandler(filtered);
        return true;
    }();
    (void)installed;
}

} // namespace plat::vcl
