/*
 * Decides when a link's owner is told of waiting bytes, so that bytes it has left unread do not
 * cause a notice on every check. AnnounceWaiting asks BytesArrived first, sends the notices the
 * mask wants, then reports through Notified how much was read meanwhile.
 */
#include "links/NoticePacer.h"

#include <algorithm>

#include "links/ReaderThreadBlock.h"
#include "links/SerialNotify.h"

bool NoticePacer::BytesArrived(long queued, TimePoint now) {
    bool arrived;
    if (m_unread == 0) {
        arrived = queued > 0;
    } else {
        // With 10 unread, a queue seen at 4 lowers the mark to 4, so a later 6 is announced at
        // once; an unchanged queue waits for the slice.
        m_unread = std::min(m_unread, queued);
        arrived = queued > m_unread || (queued > 0 && now - m_lastNotice >= m_slice);
    }
    if (queued == 0) m_unread = 0;
    return arrived;
}

void NoticePacer::Notified(long queued, uint64_t read, TimePoint now) {
    m_lastNotice = now;
    // Only what the owner left of the notified bytes waits for new ones;
    // bytes that came while it was handling them are announced at once.
    m_unread = read >= static_cast<uint64_t>(std::max(queued, 0L)) ? 0 : queued - static_cast<long>(read);
}

bool AnnounceWaiting(ReaderThreadBlock& block, NoticePacer& pacer, int channel, long waiting,
                     const std::atomic<uint64_t>& consumed) {
    const auto now = std::chrono::steady_clock::now();
    if (!pacer.BytesArrived(waiting, now)) return false;
    if (!block.DataSeen()) block.SetDataSeen();
    const int mask = block.NotifyMask();
    if ((mask & (EV_RXFLAG | EV_RXCHAR)) == 0) return false;
    // Taken before sending, so the difference below covers what was read during both notices.
    const uint64_t consumedBefore = consumed;
    if (mask & EV_RXFLAG) block.SendNotify(WM_SERIAL_RXFLAG, channel, waiting);
    if ((mask & EV_RXCHAR) && !block.StopRequested()) block.SendNotify(WM_SERIAL_RXCHAR, channel, waiting);
    pacer.Notified(waiting, consumed - consumedBefore, now);
    return true;
}
