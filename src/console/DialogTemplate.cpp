/*
 * Holds the console's two dialog templates as static data, built on first call and returned by
 * reference. Each record gives id, kind, caption, and x, y, w, h in dialog units, then visible,
 * enabled and isDefault. Trailing fields left out mean a visible, enabled, non-default control.
 */
#include "console/DialogTemplate.h"

#include "console/ControlIds.h"

namespace console {

const DialogTemplate& MainDialogTemplate()
{
    using K = ControlKind;
    // IDOK is the default button; IDCANCEL is hidden and disabled; IDC_COMM gets no widget. The
    // combo's height of 91 is its dropped-down height. The group box comes after controls it
    // frames, and BuildDialog lowers it beneath them.
    static const DialogTemplate main{
        "Varnex上位机软件",
        607,
        261,
        {
            {IDOK, K::PushButton, "软件推出", 561, 7, 39, 14, true, true, true},
            {IDCANCEL, K::PushButton, "取消", 567, 31, 33, 14, false, false},
            {IDC_COMM, K::SerialControl, "", 575, 132, 25, 25, false},
            {IDC_PORT, K::ComboBox, "", 7, 22, 38, 91},
            {IDC_STATIC, K::Label, "串口号", 9, 11, 24, 8},
            {IDC_OPEN_PORT, K::PushButton, "打开串口", 51, 36, 40, 13},
            {IDC_BOARD_ID, K::Edit, "", 52, 22, 36, 12},
            {IDC_STATIC, K::Label, "电路板号", 54, 11, 34, 8},
            {IDC_RX_LOG, K::LogPane, "", 96, 24, 159, 178},
            {IDC_HEX_DISPLAY, K::CheckBox, "Hex Display", 102, 13, 58, 10},
            {IDC_CLEAR, K::PushButton, "清空", 565, 65, 35, 23},
            {IDC_DISPLAY, K::PushButton, "显示打开", 562, 104, 38, 23},
            {IDC_FORCE_LIMIT, K::Edit, "", 285, 30, 48, 14},
            {IDC_STATIC, K::Label, "力控阈值(0~1000)", 285, 20, 65, 8},
            {IDC_STRAIN, K::Edit, "", 362, 29, 48, 14},
            {IDC_STATIC, K::Label, "应变值(0~4095)", 362, 19, 57, 8},
            {IDC_SPEED, K::Edit, "", 285, 59, 48, 14},
            {IDC_STATIC, K::Label, "速度(1~1000)", 285, 49, 49, 8},
            {IDC_OPEN_MAX, K::Edit, "", 381, 84, 64, 14},
            {IDC_STATIC, K::Label, "夹爪开口MAX(0~1000) ", 381, 74, 81, 8},
            {IDC_OPEN_MIN, K::Edit, "", 380, 112, 64, 14},
            {IDC_STATIC, K::Label, "夹爪开口MIN(0~1000)", 380, 102, 77, 8},
            {IDC_RELEASE, K::PushButton, "张开", 285, 83, 55, 28},
            {IDC_GRAB, K::PushButton, "抓取", 268, 122, 39, 28},
            {IDC_SET_OPENING, K::PushButton, "设置夹爪开口", 381, 159, 55, 28},
            {IDC_STATIC, K::GroupBox, "参数区", 371, 61, 156, 173},
            {IDC_READ_OPENING, K::PushButton, "读取夹爪开口", 462, 158, 55, 28},
            {IDC_SAVE_PARAMS, K::PushButton, "固化参数", 462, 199, 55, 28},
            {IDC_OPENING, K::Edit, "", 380, 140, 64, 14},
            {IDC_STATIC, K::Label, "夹爪当前开口(0~1000) ", 380, 130, 85, 8},
            {IDC_POLL, K::PushButton, "打开周期状态", 383, 198, 55, 28},
            {IDC_STRAIN_LIMIT, K::Edit, "", 431, 29, 48, 14},
            {IDC_STATIC, K::Label, "应变阈值(0~4095)", 431, 19, 65, 8},
            {IDC_ESTOP, K::PressButton, "急停", 285, 162, 55, 28},
            {IDC_ZERO_CAL, K::PushButton, "零位校准", 286, 201, 55, 28},
            {IDC_GRAB_HOLD, K::PushButton, "持续抓取", 323, 123, 37, 28},
        },
    };
    return main;
}

const DialogTemplate& AboutDialogTemplate()
{
    using K = ControlKind;
    // The icon's record is 20×20 dialog units, but BuildDialog draws a 32×32 pixmap into it.
    static const DialogTemplate about{
        "关于 Varnex",
        235,
        55,
        {
            {IDC_STATIC, K::Icon, "", 11, 17, 20, 20},
            {IDC_STATIC, K::Label, "Varnex 1.0 版", 40, 10, 119, 8},
            {IDOK, K::PushButton, "确定", 178, 7, 50, 14, true, true, true},
        },
    };
    return about;
}

}  // namespace console
