#pragma once
// Shows boxes through another presenter, but never a box while an identical
// one (same style, title and text) is still open: a refusal repeated while
// its box is up does not stack a second box over the first. The request
// then returns at once.

#include "ui/MessagePresenter.h"

#include <QList>

namespace ui {

class UnrepeatedBoxes final : public MessagePresenter {
public:
    explicit UnrepeatedBoxes(MessagePresenter& presenter);
    void Show(QWidget* owner, const BoxRequest& request) override;

private:
    MessagePresenter& m_presenter;
    QList<BoxRequest> m_open;
};

}  // namespace ui
