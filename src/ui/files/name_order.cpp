// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/files/name_order.h"

#include "workspace/display_name.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

namespace tarnwick {

namespace {

// The order a file manager lists names in: case-insensitive, runs of digits by their value. The C
// locale names no language and Qt's collator then compares code points, so it takes the root rules.
QCollator nameCollator() {
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

}  // namespace

const std::vector<int>& NameOrder::sort(const std::vector<Entry>& rows) {
    const std::size_t n = rows.size();
    std::vector<std::size_t> pathHashes(n);
    for (std::size_t i = 0; i < n; ++i) pathHashes[i] = std::hash<std::string>{}(rows[i].url.path);
    const auto same = [&](const KeyedName& k, std::size_t row) {
        return k.device == rows[row].stamp.device && k.inode == rows[row].stamp.inode &&
               k.pathHash == pathHashes[row];
    };

    // A rescan that found the same files in the same order keeps the order it had.
    bool unchanged = n == keyed_.size() && order_.size() == n;
    for (std::size_t i = 0; unchanged && i < n; ++i) unchanged = same(keyed_[i], i);
    if (unchanged) return order_;

    // A file the last rows had under the same path keeps its key. The rows mostly come in the same order
    // as last time, so each is first compared with the one after the last match; only the others are
    // looked up by identity (device and inode), checked by a hash of the path.
    const auto lookUp = [&](std::size_t row) -> std::optional<std::size_t> {
        if (keyedByIdentity_.size() != keyed_.size()) {
            keyedByIdentity_.resize(keyed_.size());
            std::iota(keyedByIdentity_.begin(), keyedByIdentity_.end(), std::size_t{0});
            std::sort(keyedByIdentity_.begin(), keyedByIdentity_.end(), [this](std::size_t a, std::size_t b) {
                return std::pair(keyed_[a].device, keyed_[a].inode) <
                       std::pair(keyed_[b].device, keyed_[b].inode);
            });
        }
        const std::pair id(rows[row].stamp.device, rows[row].stamp.inode);
        auto found = std::lower_bound(keyedByIdentity_.begin(), keyedByIdentity_.end(), id,
                                      [this](std::size_t k, const std::pair<std::int32_t, std::uint64_t>& v) {
                                          return std::pair(keyed_[k].device, keyed_[k].inode) < v;
                                      });
        for (;
             found != keyedByIdentity_.end() && std::pair(keyed_[*found].device, keyed_[*found].inode) == id;
             ++found) {
            if (keyed_[*found].pathHash == pathHashes[row]) return *found;
        }
        return std::nullopt;
    };
    const QCollator collator = nameCollator();
    std::vector<KeyedName> next;
    next.reserve(n);
    std::vector<int> oldToNew(keyed_.size(), -1);
    std::vector<int> fresh;  // rows whose name needed a new key
    std::size_t expected = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::optional<std::size_t> old;
        if (expected < keyed_.size() && same(keyed_[expected], i)) {
            old = expected;
        } else {
            old = lookUp(i);
        }
        if (old && oldToNew[*old] < 0) {
            next.push_back(
                {rows[i].stamp.device, rows[i].stamp.inode, pathHashes[i], std::move(keyed_[*old].key)});
            oldToNew[*old] = static_cast<int>(i);
            expected = *old + 1;
        } else {
            next.push_back({rows[i].stamp.device, rows[i].stamp.inode, pathHashes[i],
                            collator.sortKey(displayName(rows[i].url))});
            fresh.push_back(static_cast<int>(i));
        }
    }

    // Name order, equal names in row order.
    const auto before = [&next](int a, int b) {
        const int c = next[static_cast<std::size_t>(a)].key.compare(next[static_cast<std::size_t>(b)].key);
        return c < 0 || (c == 0 && a < b);
    };
    std::vector<int> order;
    bool merged = false;
    if (fresh.size() * 8 <= n && order_.size() == keyed_.size()) {
        // The last order, carried over to the new rows, with the new names put in their places.
        order.reserve(n);
        for (int oldRow : order_) {
            if (const int row = oldToNew[static_cast<std::size_t>(oldRow)]; row >= 0) order.push_back(row);
        }
        merged = std::is_sorted(order.begin(), order.end(), before);
        if (merged) {
            for (int row : fresh)
                order.insert(std::upper_bound(order.begin(), order.end(), row, before), row);
        }
    }
    if (!merged) {
        order.resize(n);
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), before);
    }
    keyed_ = std::move(next);
    keyedByIdentity_.clear();
    order_ = std::move(order);
    return order_;
}

}  // namespace tarnwick
