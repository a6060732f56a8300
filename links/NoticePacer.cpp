#include "links/NoticePacer.h"

#include <algorithm>

bool NoticePacer::BytesArrived(long queued, TimePoint now) {
    bool arrived;
    if (m_unread == 0) {
        arrived = queued > 0;
    } else {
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
