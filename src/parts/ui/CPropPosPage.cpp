#include "parts/ui/CPropPosPage.h"

#include "parts/PartProperties.h"
#include "parts/PartStyle.h"
#include "parts/ScorePart.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace melonta {

namespace {

QSpinBox *coordinateBox(const QString &name, int minimum, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(minimum, CPropPosPage::kMaxCoordinate);
    box->setAccessibleName(name);
    return box;
}

} // namespace

CPropPosPage::CPropPosPage(ScorePart &workingCopy, QWidget *parent)
    : QWidget(parent)
    , m_part(workingCopy)
{
    setAccessibleName(QStringLiteral("位置"));
    // The page shows coordinates as they are; the wide range keeps a part
    // on a later page (Y beyond 2000) from being clamped.
    m_x = coordinateBox(QStringLiteral("X位置"), kMinCoordinate, this);
    m_y = coordinateBox(QStringLiteral("Y位置"), kMinCoordinate, this);
    m_width = coordinateBox(QStringLiteral("宽度"), 0, this);
    m_height = coordinateBox(QStringLiteral("高度"), 0, this);
    m_lock = new QCheckBox(QStringLiteral("锁定部件(下次双击设置解锁)"), this);
    m_distributed = new QCheckBox(QStringLiteral("分散排列(每个字符宽度相同)"), this);
    m_vertical = new QCheckBox(QStringLiteral("垂直排列(每个字符高度相同)"), this);
    m_pageTemplate = new QCheckBox(QStringLiteral("页模板设定(每页相同位置显示)"), this);

    auto *follow = new QGroupBox(QStringLiteral("跟随音符移动位置:"), this);
    m_anchors = new QButtonGroup(this);
    auto *followGrid = new QGridLayout(follow);
    const QStringList &labels = PartProperties::anchorModeLabels();
    for (int mode = 0; mode < labels.size(); ++mode) {
        auto *button = new QRadioButton(labels.at(mode), follow);
        m_anchors->addButton(button, mode);
        followGrid->addWidget(button, mode / 3, mode % 3);
    }

    const PartProperties::Position position = PartProperties::positionOf(m_part);
    m_x->setValue(position.x);
    m_y->setValue(position.y);
    m_width->setValue(position.width);
    m_height->setValue(position.height);
    m_lock->setChecked(m_part.has(PartStyle::Locked));
    m_distributed->setChecked(m_part.has(PartStyle::Distributed));
    m_vertical->setChecked(m_part.has(PartStyle::Vertical));
    m_pageTemplate->setChecked(m_part.has(PartStyle::PageTemplate));
    if (QAbstractButton *checked = m_anchors->button(m_part.anchorMode))
        checked->setChecked(true);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("X位置:"), this), 0, 0);
    grid->addWidget(m_x, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y位置:"), this), 0, 2);
    grid->addWidget(m_y, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("宽度:"), this), 1, 0);
    grid->addWidget(m_width, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("高度:"), this), 1, 2);
    grid->addWidget(m_height, 1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    for (QCheckBox *box : {m_lock, m_distributed, m_vertical, m_pageTemplate})
        layout->addWidget(box);
    layout->addWidget(follow);
    layout->addStretch();

    const auto edit = [this](QSpinBox *box, void (*apply)(ScorePart &, int32_t)) {
        connect(box, &QSpinBox::valueChanged, this, [this, apply](int value) {
            apply(m_part, value);
            markModified();
        });
    };
    edit(m_x, &PartProperties::setX);
    edit(m_y, &PartProperties::setY);
    edit(m_width, &PartProperties::setWidth);
    edit(m_height, &PartProperties::setHeight);
    const auto toggle = [this](QCheckBox *box, uint32_t bit) {
        connect(box, &QCheckBox::clicked, this, [this, bit](bool on) {
            m_part.setBit(bit, on);
            markModified();
        });
    };
    toggle(m_lock, PartStyle::Locked);
    toggle(m_distributed, PartStyle::Distributed);
    toggle(m_vertical, PartStyle::Vertical);
    toggle(m_pageTemplate, PartStyle::PageTemplate);
    connect(m_anchors, &QButtonGroup::idClicked, this, [this](int mode) {
        PartProperties::chooseAnchorMode(m_part, mode);
        markModified();
    });
}

void CPropPosPage::markModified()
{
    m_modified = true;
    emit changed();
}

} // namespace melonta
