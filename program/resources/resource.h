// Numbers of the program's resources, controls and commands, shared by the
// resource script and the program's code.
#pragma once

// The numbers stay in aligned columns, as resource scripts keep them.
// clang-format off

// String resources.
#define IDS_APP_NAME            1

// Dialog templates.
#define IDD_MAIN                109
#define IDD_DUE_EDITOR          110
#define IDD_DETAIL_VIEW         111
#define IDD_MONTHLY_PAGE        116
#define IDD_YEARLY_PAGE         118
#define IDD_MONTH_FILTER        120
#define IDD_SERIES_DELETE       124
#define IDD_ABOUT               125

// Menus and soft-key menu-bar definitions (a menu and its bar share a number).
#define IDM_SERIES_DELETE       112
#define IDM_MAIN                114
#define IDM_EDITOR              115
#define IDM_DETAIL_VIEW         117
#define IDM_SERIES_PAGE         119
#define IDM_MONTH_FILTER        121
#define IDM_ABOUT               126

// Bitmaps and the icon.
#define IDB_LIST_ROW            103
#define IDB_BELL                122
#define IDB_SERIES              123
#define IDI_VANTREL             101

// Controls.
#define IDC_DUE_LIST            1007
#define IDC_TITLE               1008
#define IDC_REMIND              1010
#define IDC_AMOUNT              1011
#define IDC_PAY_TO              1012
#define IDC_ACCOUNT_NO          1013
#define IDC_NOTES               1015
#define IDC_DETAIL_LIST         1016
#define IDC_PAID                1017
#define IDC_LABEL_1             1021
#define IDC_LABEL_2             1022
#define IDC_LABEL_3             1023
#define IDC_LABEL_4             1024
#define IDC_LABEL_5             1025
#define IDC_LABEL_6             1026
#define IDC_DUE_DATE            1027
#define IDC_PICKER_1            1028
#define IDC_PICKER_2            1029
#define IDC_PICKER_3            1030
#define IDC_SERIES_DAY          1031
#define IDC_START_MONTH         1032
#define IDC_END_MONTH           1033

// The main screen's labels and the pages' pickers under their own names.
#define IDC_TOTAL               IDC_LABEL_1
#define IDC_UNPAID              IDC_LABEL_2
#define IDC_DAY_SUFFIX          IDC_LABEL_5
#define IDC_MONTH_PICKER        IDC_PICKER_1
#define IDC_DAY_AND_MONTH       IDC_PICKER_1
#define IDC_START_YEAR          IDC_PICKER_2
#define IDC_END_YEAR            IDC_PICKER_3

// Commands of the soft keys and their menus.
#define IDM_OPTIONS             40001
#define IDS_OPTIONS             40003
#define IDM_SAVE                40023
#define IDS_SAVE                40020
#define IDS_CANCEL              40022
#define IDM_CANCEL              40026
#define IDS_SERIES_CANCEL       40036
#define IDM_DELETE_KEY          40037
#define IDS_DELETE              40039
#define IDM_NEW                 40040
#define IDS_NEW                 40042
#define IDM_PAID                40045
#define IDM_UNPAID              40046
#define IDM_DETAIL_VIEW_CMD     40047
#define IDM_DELETE              40049
#define IDM_EXIT                40050
#define IDM_MODIFY              40051
#define IDM_DETAIL_OPTIONS      40056
#define IDS_DETAIL_OPTIONS      40058
#define IDM_DETAIL_MODIFY       40059
#define IDM_DETAIL_DELETE       40060
#define IDM_DETAIL_BACK         40061
#define IDS_BACK                40063
#define IDM_NEXT                40064
#define IDS_NEXT                40066
#define IDM_NEW_DUE             40069
#define IDM_NEW_MONTHLY         40070
#define IDM_NEW_YEARLY          40071
#define IDM_SHOW_BY_MONTH       40072
#define IDM_FILTER_OK           40073
#define IDS_OK                  40075
#define IDM_WHOLE_SERIES        40078
#define IDM_CURRENT_RECORD      40079
#define IDM_BACKUP              40080
#define IDM_RESTORE             40081
#define IDM_ABOUT_CMD           40082
#define IDM_CLOSE               40083
#define IDS_CLOSE               40085
// clang-format on
