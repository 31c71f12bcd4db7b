// Ids of the service password dialogs (src/password_dialogs.rc), for their script, their code
// and their tests.
#pragma once

// The check that opens Service mode.
#define IDD_PASSWORD_VERIFY 403
#define IDC_PASSWORD_EDIT 1015
#define IDC_PASSWORD_LABEL 1016
#define IDC_CHANGE_PASSWORD_LINK 1022

// The password change.
#define IDD_CHANGE_PASSWORD 404
#define IDC_OLD_PASSWORD_LABEL 1020
#define IDC_OLD_PASSWORD_EDIT 1021
#define IDC_NEW_PASSWORD_EDIT 1022
#define IDC_NEW_PASSWORD_LABEL 1023
#define IDC_CONFIRM_PASSWORD_EDIT 1024
#define IDC_CONFIRM_PASSWORD_LABEL 1025
