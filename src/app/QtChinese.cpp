/*
 * The translator is parented to the application, so it lives as long as the application does; the
 * first folder that loads qtbase_zh_CN wins.
 */
#include "app/QtChinese.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace app {

void UseQtChinese(QCoreApplication& application)
{
    const QString folders[] = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    auto* translator = new QTranslator(&application);
    for (const QString& folder : folders) {
        if (translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    delete translator;
}

}  // namespace app
