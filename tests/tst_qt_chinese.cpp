// Qt's standard dialogs speak Chinese in the console, as its own texts do:
// real dialogs on the offscreen platform, after the application's setup.

#include "app/QtChinese.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// Looks a child label up by object name; if none is found it returns a "(no name)" text, so a
// failing QCOMPARE shows which label was missing instead of dereferencing null.
QString LabelText(const QFileDialog& dialog, const char* name)
{
    const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("(no %1)").arg(QLatin1String(name));
}

}  // namespace

class QtChineseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QtTest runs initTestCase once before any test function, so every dialog built below is
        // created after the application's Chinese setup.
        app::UseQtChinese(*qApp);
    }

    void questionsAnswerYesAndNoInChinese()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("温馨提示"), QStringLiteral("要替换吗？"),
                        QMessageBox::Yes | QMessageBox::No);
        box.show();
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
    }

    // One row per accept mode, each paired with the text its accept button must carry.
    void fileDialogsReadInChinese_data()
    {
        QTest::addColumn<QFileDialog::AcceptMode>("mode");
        QTest::addColumn<QString>("accept");
        QTest::newRow("save") << QFileDialog::AcceptSave << QStringLiteral("保存(&S)");
        QTest::newRow("open") << QFileDialog::AcceptOpen << QStringLiteral("打开(&O)");
    }

    void fileDialogsReadInChinese()
    {
        QFETCH(QFileDialog::AcceptMode, mode);
        QFETCH(QString, accept);
        QFileDialog dialog;
        // Forces Qt's own widget dialog, whose child widgets carry the object names "lookInLabel",
        // "fileNameLabel" and "buttonBox" that the lookups below rely on.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(mode);
        dialog.show();
        QCOMPARE(LabelText(dialog, "lookInLabel"), QStringLiteral("查找范围："));
        QCOMPARE(LabelText(dialog, "fileNameLabel"), QStringLiteral("文件名称(&N)："));
        const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        // The accept button is fetched by the standard role matching the mode: Save for AcceptSave
        // and Open for AcceptOpen.
        const auto* acceptButton = qobject_cast<QAbstractButton*>(
            buttons->button(mode == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open));
        QVERIFY(acceptButton);
        QCOMPARE(acceptButton->text(), accept);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }
};

QTEST_MAIN(QtChineseTest)
#include "tst_qt_chinese.moc"
