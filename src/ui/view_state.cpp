// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled on its own so that the meta-object code of ViewState is generated with the target.
#include "ui/view_state.h"

#include <QCoreApplication>

#include <array>

namespace tarnwick {

namespace {
// Each order is stored with its English title, marked for translation in the FileArea context; all
// three functions below search this one table, so an order's stored form and shown title come from
// the same row.
constexpr std::array<std::pair<SortOrder, const char*>, 3> sortTitles{
    {{SortOrder::newest, QT_TRANSLATE_NOOP("FileArea", "Newest")},
     {SortOrder::name, QT_TRANSLATE_NOOP("FileArea", "Name")},
     {SortOrder::largest, QT_TRANSLATE_NOOP("FileArea", "Largest")}}};
}  // namespace

QString sortOrderText(SortOrder order) {
    for (const auto& [value, title] : sortTitles)
        if (value == order) return QString::fromLatin1(title);
    // A value with no row in the table falls back to the default order's stored form.
    return QStringLiteral("Newest");
}

QString sortOrderTitle(SortOrder order) {
    for (const auto& [value, title] : sortTitles)
        if (value == order) return QCoreApplication::translate("FileArea", title);
    return QCoreApplication::translate("FileArea", "Newest");
}

// Matches the untranslated title exactly, so a stored form read back gives its order; any other
// text, a translated title included, gives nothing.
std::optional<SortOrder> sortOrderFromText(const QString& text) {
    for (const auto& [value, title] : sortTitles)
        if (text == QLatin1String(title)) return value;
    return std::nullopt;
}

}  // namespace tarnwick
