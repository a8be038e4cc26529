// The toolkit's debug and info lines never reach standard error; its warnings still do.

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QtGlobal>

#include <string>

#include "platform/vcl/tapplication.h"
#include "platform/vcl/toolkit_messages.h"

namespace {

TEST(ToolkitMessages, DebugAndInfoLinesGoNowhereWarningsStillShow) {
    // The application installs the filter as it starts; a second call changes nothing.
    start_application();
    plat::vcl::filter_toolkit_messages();
    // A category of the toolkit's own, as the X event reader traces into, switched on as a
    // user's QT_LOGGING_RULES or a distribution's logging file may.
    QLoggingCategory reader("qt.qpa.events.reader");
    reader.setEnabled(QtDebugMsg, true);
    reader.setEnabled(QtInfoMsg, true);
    testing::internal::CaptureStderr();
    qCDebug(reader, "[heap] 0 15");
    qCInfo(reader, "reader info");
    qDebug("plain debug");
    qInfo("plain info");
    qWarning("a warning that stays");
    const std::string said = testing::internal::GetCapturedStderr();
    for (const char* hidden : {"[heap]", "reader info", "plain debug", "plain info"})
        EXPECT_EQ(said.find(hidden), std::string::npos) << said;
    EXPECT_NE(said.find("a warning that stays"), std::string::npos) << said;
}

} // namespace
