#include "ui/UnrepeatedBoxes.h"

namespace ui {

namespace {

bool Same(const BoxRequest& a, const BoxRequest& b)
{
    return a.style == b.style && a.title == b.title && a.text == b.text;
}

}  // namespace

UnrepeatedBoxes::UnrepeatedBoxes(MessagePresenter& presenter) : m_presenter(presenter) {}

void UnrepeatedBoxes::Show(QWidget* owner, const BoxRequest& request)
{
    for (const BoxRequest& open : m_open) {
        if (Same(open, request))
            return;
    }
    m_open.append(request);
    m_presenter.Show(owner, request);
    // Boxes close newest first: this one is the last still listed.
    m_open.removeLast();
}

}  // namespace ui
