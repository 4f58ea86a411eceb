#pragma once
// Resource and control ids of the console.

namespace console {

enum ControlId : int {
    IDC_STATIC = -1,
    IDOK = 1,
    IDCANCEL = 2,
    IDC_COMM = 1000,
    IDC_PORT = 1002,
    IDC_OPEN_PORT = 1003,
    IDC_BOARD_ID = 1004,
    IDC_FORCE_LIMIT = 1005,
    IDC_RX_LOG = 1006,
    IDC_HEX_DISPLAY = 1007,
    IDC_STRAIN = 1008,
    IDC_SPEED = 1009,
    IDC_OPEN_MAX = 1010,
    IDC_OPEN_MIN = 1011,
    IDC_OPENING = 1012,
    IDC_CLEAR = 1013,
    IDC_RELEASE = 1014,
    IDC_GRAB = 1015,
    IDC_SET_OPENING = 1016,
    IDC_READ_OPENING = 1017,
    IDC_SAVE_PARAMS = 1018,
    IDC_POLL = 1019,
    IDC_DISPLAY = 1020,
    IDC_STRAIN_LIMIT = 1021,
    IDC_ESTOP = 1022,
    IDC_ZERO_CAL = 1023,
    IDC_GRAB_HOLD = 1024,
};

// System-menu command of the About entry.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
// Window-menu command that switches the log pane's following of the newest
// text on and off.
inline constexpr unsigned IDM_LOGFOLLOW = 0x0050;

// Timer of the status polling.
inline constexpr int TIMER_POLL = 1;

}  // namespace console
