// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/tidy_rule.h"

#include "records/tarnwick_error.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace tarnwick {

namespace {


// Takes the view's explicit length, so the text needs no terminating null.
QString raw(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The plural noun for the rule's kind, or "Files" when the rule has no kind. The return after the
// switch covers only values outside the enum.
QString subject(const Rule& rule) {
    if (!rule.kind) return QCoreApplication::translate("Rules", "Files");
    switch (*rule.kind) {
        case Kind::documents:
            return QCoreApplication::translate("Rules", "Documents");
        case Kind::images:
            return QCoreApplication::translate("Rules", "Images");
        case Kind::archives:
            return QCoreApplication::translate("Rules", "Archives");
        case Kind::installers:
            return QCoreApplication::translate("Rules", "Installers");
        case Kind::media:
            return QCoreApplication::translate("Rules", "Media");
        case Kind::other:
            return QCoreApplication::translate("Rules", "Other files");
    }
    return QCoreApplication::translate("Rules", "Files");
}

// Uses decimal (SI) units. A size is shown with no decimal only when it divides evenly by the
// largest of 1000, 1e6 and 1e9 that it reaches. For example, 5000 becomes "5 kB" and 2000000
// becomes "2 MB". But 1500000 passes the 1000 test, reaches 1e6 and is not a multiple of it, so it
// gets one decimal: "1.5 MB".
QString sizeText(qint64 bytes) {
    // Sizes are typed in whole or decimal units: shown without a needless ".0".
    const bool whole = bytes % 1000 == 0 && (bytes < 1000000 || bytes % 1000000 == 0) &&
                       (bytes < 1000000000 || bytes % 1000000000 == 0);
    return QLocale().formattedDataSize(bytes, whole ? 0 : 1, QLocale::DataSizeSIFormat);
}

// A file-into rule shows its folder text exactly as stored. The other actions show a translated
// word.
QString target(const Rule& rule) {
    switch (rule.action) {
        case RuleAction::fileByType:
            return QCoreApplication::translate("Rules", "Filed by type");
        case RuleAction::fileInto:
            return rule.folder;
        case RuleAction::archive:
            return QCoreApplication::translate("Rules", "Archive");
        case RuleAction::trash:
            return QCoreApplication::translate("Rules", "Trash");
    }
    return {};
}

// These texts are what encodeRules writes and what decodeRules matches actions against. Changing
// one makes saved rules with that action fail to load as damaged.
std::string_view storedAction(RuleAction action) {
    switch (action) {
        case RuleAction::fileByType:
            return "file by type";
        case RuleAction::fileInto:
            return "file into";
        case RuleAction::archive:
            return "archive";
        case RuleAction::trash:
            return "trash";
    }
    return "file by type";
}

// The thrown message names the key or the part that failed to read.
[[noreturn]] void damaged(const char* what) {
    throw DecodeError(std::string("The saved rules are damaged: ") + what);
}

// An absent key and a null value both read as an empty string, the same as a stored "". Any other
// non-string type throws.
QString text(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return {};
    if (!value.isString()) damaged(key);
    return value.toString();
}

// Absent or null reads as false. Any value that is not a JSON bool, even 0 or "true", throws.
bool flag(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return false;
    if (!value.isBool()) damaged(key);
    return value.toBool();
}

// Bytes are passed to tolower as unsigned char, so bytes above 0x7F are valid arguments.
std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// Joins the parts in a fixed order: subject, host, name test, ageFilterTail, size, extra copies,
// then " → " and the target. For example, an images rule from example.com larger than 5000000 that
// archives, with whatever ageFilterTail adds for its age, reads "Images from example.com … larger
// than 5 MB → Archive".
QString ruleSummary(const Rule& rule) {
    QString summary = subject(rule);
    if (!rule.host.isEmpty()) summary += QCoreApplication::translate("Rules", " from %1").arg(rule.host);
    if (!rule.nameText.isEmpty()) {
        summary += rule.nameTest == NameTest::pattern ? QCoreApplication::translate("Rules", " named like “%1”").arg(rule.nameText)
                                                      : QCoreApplication::translate("Rules", " with “%1” in the name").arg(rule.nameText);
    }
    summary += ageFilterTail(rule.olderThan);
    if (rule.largerThan) summary += QCoreApplication::translate("Rules", " larger than %1").arg(sizeText(*rule.largerThan));
    if (rule.extraCopy) summary += QCoreApplication::translate("Rules", " that are extra copies");
    return summary + QStringLiteral(" → ") + target(rule);
}

// A name that is empty or only whitespace falls back to the generated summary.
QString ruleTitle(const Rule& rule) {
    const QString own = rule.name.trimmed();
    return own.isEmpty() ? ruleSummary(rule) : own;
}

// Returns only the first problem, checking the folder, then the pattern, then the size. The
// pattern is built with the same fromWildcard call RuleTest uses, so a rule passing here compiles
// there.
std::optional<QString> ruleProblem(const Rule& rule) {
    if (rule.action == RuleAction::fileInto && !subfolderComponents(rule.folder.toStdString()))
        return QCoreApplication::translate("Rules", "Name a folder inside the connected folder, such as Filed/Bank.");
    if (rule.nameTest == NameTest::pattern && !rule.nameText.isEmpty() &&
        !QRegularExpression::fromWildcard(rule.nameText, Qt::CaseInsensitive)
             .isValid())
        return QCoreApplication::translate("Rules", "The name pattern cannot be read.");
    if (rule.largerThan && *rule.largerThan < 0) return QCoreApplication::translate("Rules", "Sizes cannot be negative.");
    return std::nullopt;
}

QString typedHost(const QString& typed) {
    QString host = typed.trimmed();
    if (host.contains(QLatin1String("://"))) host = QUrl(host).host();
    while (host.startsWith(QLatin1String("*.")) || host.startsWith(u'.')) host.remove(0, host.startsWith(u'.') ? 1 : 2);
    const qsizetype slash = host.indexOf(u'/');
    if (slash >= 0) host.truncate(slash);
    return host.toLower();
}

// Both filing actions map to Filing::file. They differ only in the destination that ruleOrder
// sets.
Filing ruleFiling(RuleAction action) {
    switch (action) {
        case RuleAction::archive:
            return Filing::archive;
        case RuleAction::trash:
            return Filing::trash;
        case RuleAction::fileByType:
        case RuleAction::fileInto:
            break;
    }
    return Filing::file;
}

// A file-into folder that subfolderComponents rejects leaves `into` empty rather than failing. The
// order carries the rule's title as shown to the user.
MoveOrder ruleOrder(const Rule& rule) {
    MoveOrder order;
    order.filing = ruleFiling(rule.action);
    if (rule.action == RuleAction::fileInto)
        order.into = subfolderComponents(rule.folder.toStdString()).value_or(std::vector<std::string>{});
    order.rule = ruleTitle(rule).toStdString();
    return order;
}

// Writes {"rules":[…]} compactly and leaves out values at their defaults. nameTest is written only
// alongside nameText, and folder only for file-into rules. The action is always written.
std::string encodeRules(const RuleList& rules) {
    QJsonArray list;
    for (const Rule& rule : rules) {
        QJsonObject object;
        if (!rule.name.isEmpty()) object.insert(QLatin1String("name"), rule.name);
        if (rule.kind) object.insert(QLatin1String("kind"), raw(rawValue(*rule.kind)));
        if (!rule.host.isEmpty()) object.insert(QLatin1String("host"), rule.host);
        if (!rule.nameText.isEmpty()) {
            object.insert(QLatin1String("nameText"), rule.nameText);
            object.insert(QLatin1String("nameTest"), rule.nameTest == NameTest::pattern ? QLatin1String("pattern")
                                                                                        : QLatin1String("contains"));
        }
        if (rule.olderThan != AgeFilter::any) object.insert(QLatin1String("olderThan"), raw(storedForm(rule.olderThan)));
        if (rule.largerThan) object.insert(QLatin1String("largerThan"), static_cast<double>(*rule.largerThan));
        if (rule.extraCopy) object.insert(QLatin1String("extraCopy"), true);
        object.insert(QLatin1String("action"), raw(storedAction(rule.action)));
        if (rule.action == RuleAction::fileInto) object.insert(QLatin1String("folder"), rule.folder);
        if (rule.automatic) object.insert(QLatin1String("automatic"), true);
        list.append(object);
    }
    QJsonObject root;
    root.insert(QLatin1String("rules"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

// Any wrong type, unknown value or unacceptable rule throws DecodeError, so a partial list is
// never returned. Absent keys keep the default values of a fresh Rule.
RuleList decodeRules(std::string_view stored) {
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(stored.data(), static_cast<qsizetype>(stored.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) damaged("not a JSON object");
    const QJsonValue list = document.object().value(QLatin1String("rules"));
    if (!list.isArray()) damaged("rules");
    RuleList rules;
    for (const QJsonValue& value : list.toArray()) {
        if (!value.isObject()) damaged("a rule");
        const QJsonObject object = value.toObject();
        Rule rule;
        rule.name = text(object, "name");
        if (const QString kind = text(object, "kind"); !kind.isEmpty()) {
            rule.kind = kindFromRaw(kind.toStdString());
            if (!rule.kind) damaged("kind");
        }
        rule.host = text(object, "host");
        rule.nameText = text(object, "nameText");
        const QString test = text(object, "nameTest");
        // Only "pattern" changes the test. An absent value or "contains" leaves rule.nameTest at
        // Rule's default, and any other text is damage.
        if (test == QLatin1String("pattern"))
            rule.nameTest = NameTest::pattern;
        else if (!test.isEmpty() && test != QLatin1String("contains"))
            damaged("nameTest");
        if (const QString older = text(object, "olderThan"); !older.isEmpty()) {
            const auto filter = ageFilterFromStored(older.toStdString());
            if (!filter) damaged("olderThan");
            rule.olderThan = *filter;
        }
        if (const QJsonValue size = object.value(QLatin1String("largerThan")); !size.isUndefined() && !size.isNull()) {
            // 9e15 is below 2^53, so every accepted whole number is exact as a double. A
            // fractional value is truncated by the cast, so 1500.7 becomes 1500.
            if (!size.isDouble() || size.toDouble() < 0 || size.toDouble() > 9e15) damaged("largerThan");
            rule.largerThan = static_cast<qint64>(size.toDouble());
        }
        rule.extraCopy = flag(object, "extraCopy");
        const QString action = text(object, "action");
        // An absent action reads as an empty string, which matches no stored action and so counts
        // as damage.
        const auto known = std::find_if(allRuleActions.begin(), allRuleActions.end(),
                                        [&](RuleAction a) { return raw(storedAction(a)) == action; });
        if (known == allRuleActions.end()) damaged("action");
        rule.action = *known;
        rule.folder = text(object, "folder");
        rule.automatic = flag(object, "automatic");
        // A folder that could lead out of the connected folder is never acted on, however it got here.
        if (ruleProblem(rule)) damaged("a rule that cannot be kept");
        rules.push_back(std::move(rule));
    }
    return rules;
}

// Keeps a pointer to `rule`, so the rule must outlive this test. The age cutoff, lowercased host
// and compiled pattern are worked out once here, not once for every entry.
RuleTest::RuleTest(const Rule& rule, const QDateTime& now)
    : rule_(&rule), arrivedBefore_(arrivedBefore(rule.olderThan, now)),
      host_(lowerAscii(rule.host.toStdString())) {
    if (rule.nameTest == NameTest::pattern && !rule.nameText.isEmpty())
        pattern_ = QRegularExpression::fromWildcard(rule.nameText, Qt::CaseInsensitive);
}

// `extraCopy` comes from the caller, who knows whether this entry is a surplus copy of its
// content. Every set condition must hold for the rule to decide the entry.
bool RuleTest::holds(const Entry& entry, bool extraCopy) const {
    const Rule& rule = *rule_;
    // The cheap conditions first: most files fail one of them.
    if (rule.kind && entry.kind != *rule.kind) return false;
    if (rule.extraCopy && !extraCopy) return false;
    // The size must be strictly larger: a file of exactly the limit is not taken.
    if (rule.largerThan && entry.stamp.bytes <= *rule.largerThan) return false;
    // With no cutoff there is no age test. Otherwise arrival must be strictly before the cutoff.
    if (arrivedBefore_ && !(entry.arrived < *arrivedBefore_)) return false;
    if (!rule.nameText.isEmpty()) {
        // Only the file name is tested, not the folders above it. The "contains" test compares the
        // rule's text as typed, ignoring case.
        const QString name = QString::fromStdString(entry.url.fileName());
        const bool matches = rule.nameTest == NameTest::pattern ? pattern_.match(name).hasMatch()
                                                                : name.contains(rule.nameText, Qt::CaseInsensitive);
        if (!matches) return false;
    }
    if (!host_.empty()) {
        const std::optional<std::string> host = entry.sourceHost();
        if (!host) return false;
        const std::string lower = lowerAscii(*host);
        // Accepts the host itself or any subdomain of it. With host_ "example.com", both
        // "example.com" and "dl.example.com" match. "badexample.com" does not, because the byte
        // before the shared ending is 'd', not '.'.
        if (lower != host_ && !(lower.size() > host_.size() && lower.ends_with(host_) &&
                                lower[lower.size() - host_.size() - 1] == '.'))
            return false;
    }
    return true;
}

}  // namespace tarnwick
