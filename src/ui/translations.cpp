// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/translations.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tarnwick {

namespace {

const QString resources = QStringLiteral(":/i18n");
const QString translatorName = QStringLiteral("tarnwickTranslator");

// The translator is parented to the app and tagged with translatorName so that removeTranslations
// can find it; a failed load deletes it and returns false, otherwise the result is whether Qt
// accepted it.
bool install(QCoreApplication& app, const QLocale& locale, const QString& name, const QString& folder) {
    auto* translator = new QTranslator(&app);
    translator->setObjectName(translatorName);
    if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace

bool installTranslations(QCoreApplication& app, const QLocale& locale) {
    // Translators installed later are asked first.
    install(app, QLocale(QLocale::English), QStringLiteral("tarnwick"), resources);
    install(app, locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // English and the C locale load no second app translation; the first one already serves them
    // and they count as found.
    const bool english = locale.language() == QLocale::English || locale.language() == QLocale::C;
    const bool own = english || install(app, locale, QStringLiteral("tarnwick"), resources);
    // Only a QGuiApplication has a layout direction; a plain QCoreApplication skips this.
    if (qobject_cast<QGuiApplication*>(&app)) QGuiApplication::setLayoutDirection(locale.textDirection());
    return own;
}

void removeTranslations(QCoreApplication& app) {
    // Direct children with the tag are exactly the translators install parented to the app.
    for (QTranslator* translator : app.findChildren<QTranslator*>(translatorName, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

}  // namespace tarnwick
