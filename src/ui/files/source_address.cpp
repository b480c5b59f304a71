// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/files/source_address.h"

#include "records/entry.h"

#include <boost/url/parse.hpp>

#include <algorithm>

namespace tarnwick {

namespace {

const QString& ellipsis() {
    static const QString text(QChar(0x2026));
    return text;
}

// The largest `keep` in [0, most] for which `candidate(keep)` fits (0 when none does); the shortened
// texts grow with `keep`.
template <typename Candidate>
QString longestFitting(qsizetype most, const Fits& fits, Candidate candidate) {
    qsizetype low = 0;
    qsizetype high = most;
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(candidate(mid))) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return candidate(low);
}

// How many characters at the end of `host` name the registrable domain: its last two labels, or three
// when the second-last is a short second-level label as in "example.co.uk".
qsizetype registrableLength(const QString& host) {
    const qsizetype last = host.lastIndexOf(u'.');
    if (last <= 0) return host.size();
    qsizetype start = host.lastIndexOf(u'.', last - 1);
    if (start > 0 && last - start - 1 <= 3) start = host.lastIndexOf(u'.', start - 1);
    return host.size() - (start + 1);
}

// `host` shortened to `keep` characters: the registrable domain first, then at most a third of what
// is kept from the start (none when that would be a mere letter or two).
QString hostKeeping(const QString& host, qsizetype keep) {
    constexpr qsizetype shortestHead = 3;
    const qsizetype minTail = registrableLength(host);
    qsizetype head = keep <= minTail ? 0 : std::min(keep / 3, keep - minTail);
    if (head < shortestHead) head = 0;
    return host.left(head) + ellipsis() + host.right(keep - head);
}

}  // namespace

std::vector<SourceAddress> sourceAddresses(const Entry& entry) {
    std::vector<SourceAddress> addresses;
    for (std::string_view origin : entry.origins) {
        const auto parsed = boost::urls::parse_uri(origin);
        if (!parsed || parsed->encoded_host().find('%') != boost::core::string_view::npos) continue;
        const QString text = QString::fromUtf8(origin.data(), static_cast<qsizetype>(origin.size()));
        QUrl target(text, QUrl::StrictMode);
        if (!target.isValid() || target.isRelative()) continue;
        addresses.push_back({text, std::move(target)});
    }
    return addresses;
}

QString elideHost(const QString& host, const Fits& fits) {
    if (host.isEmpty() || fits(host)) return host;
    if (!host.contains(u'.'))
        return longestFitting(host.size() - 1, fits,
                              [&](qsizetype keep) { return host.left(keep) + ellipsis(); });
    return longestFitting(host.size() - 1, fits, [&](qsizetype keep) { return hostKeeping(host, keep); });
}

QString elideAddress(const QString& address, const Fits& fits) {
    if (fits(address)) return address;
    const qsizetype scheme = address.indexOf(QStringLiteral("://"));
    const qsizetype hostStart = scheme < 0 ? 0 : scheme + 3;
    qsizetype hostEnd = address.indexOf(u'/', hostStart);
    if (hostEnd < 0) hostEnd = address.size();
    const QString head = address.left(hostEnd);
    const QString rest = address.mid(hostEnd);

    if (!rest.isEmpty() && fits(head + ellipsis())) {
        // Cut the middle of the whole address, moved right where the middle would fall in the host.
        return longestFitting(rest.size() - 1, fits, [&](qsizetype keep) {
            qsizetype left = std::max<qsizetype>((head.size() + keep + 1) / 2 - head.size(), 0);
            qsizetype right = keep - left;
            // Never split a surrogate pair.
            if (left > 0 && left < rest.size() && rest[left - 1].isHighSurrogate()) --left;
            if (right > 0 && right < rest.size() && rest[rest.size() - right].isLowSurrogate()) --right;
            return head + rest.left(left) + ellipsis() + rest.right(right);
        });
    }
    const QString prefix = address.left(hostStart);
    const QString host = address.mid(hostStart, hostEnd - hostStart);
    const QString suffix = rest.isEmpty() ? QString() : QStringLiteral("/") + ellipsis();
    return longestFitting(host.size() - 1, fits,
                          [&](qsizetype keep) { return prefix + hostKeeping(host, keep) + suffix; });
}

}  // namespace tarnwick
