#include "platform/WxToolkitMessages.h"

#include <glib.h>

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

GLogWriterOutput WriteToolkitMessage(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    constexpr int kKept = G_LOG_FLAG_FATAL | G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL;
    if ((level & kKept) != 0 || std::getenv("G_MESSAGES_DEBUG") != nullptr)
        return g_log_writer_default(level, fields, count, nullptr);
    return G_LOG_WRITER_HANDLED;
}

// The toolkit warns during its own start-up, before the application runs:
// the writer goes in while the program loads.
[[maybe_unused]] const bool g_installedAtLoad = (KeepToolkitWarningsOffTerminal(), true);

}  // namespace

void KeepToolkitWarningsOffTerminal() {
    static std::once_flag once;
    std::call_once(once, [] { g_log_set_writer_func(&WriteToolkitMessage, nullptr, nullptr); });
}

}  // namespace platform
