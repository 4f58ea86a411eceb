#pragma once
// Dialog templates kept as data: each control with its id, kind, caption
// and place in dialog units, in tab order.

#include <QString>
#include <vector>

namespace console {

enum class ControlKind {
    PushButton,
    PressButton,  // a push button that acts as it goes down (the emergency stop)
    Edit,
    LogPane,
    CheckBox,
    ComboBox,
    Label,
    GroupBox,
    Icon,
    SerialControl,  // the invisible serial control; it gets no widget
};

struct ControlRecord {
    int id;
    ControlKind kind;
    const char* caption;  // UTF-8
    int x, y, w, h;
    bool visible = true;
    bool enabled = true;
    bool isDefault = false;
};

struct DialogTemplate {
    const char* caption;
    int width, height;  // dialog units
    std::vector<ControlRecord> controls;
};

const DialogTemplate& MainDialogTemplate();
const DialogTemplate& AboutDialogTemplate();

}  // namespace console
