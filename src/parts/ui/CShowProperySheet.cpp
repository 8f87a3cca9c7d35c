#include "parts/ui/CShowProperySheet.h"

#include "parts/ui/CPropDcPage.h"
#include "parts/ui/CPropPosPage.h"
#include "score/CMelontaDoc.h"
#include "view/editing/PartPropertiesEdit.h"
#include "view/editing/ScoreEditor.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace melonta {

CShowProperySheet::CShowProperySheet(const ScorePart &part, PictureStore &pictures, int32_t pageHeight, QWidget *parent)
    : QDialog(parent)
    , m_copy(part)
{
    setWindowTitle(QStringLiteral("部件属性:"));
    setAccessibleName(windowTitle());
    m_tabs = new QTabWidget(this);
    m_appearance = new CPropDcPage(m_copy, pictures, pageHeight, m_tabs);
    m_position = new CPropPosPage(m_copy, m_tabs);
    m_tabs->addTab(m_appearance, QStringLiteral("外观"));
    m_tabs->addTab(m_position, QStringLiteral("位置"));

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

bool CShowProperySheet::run(ScoreEditor &editor, ScorePart &part, QWidget *parent)
{
    CMelontaDoc &document = editor.document();
    CShowProperySheet sheet(part, document.pictures(), document.pageHeight(), parent);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    applyPartProperties(editor, part, sheet.workingCopy());
    return true;
}

} // namespace melonta
