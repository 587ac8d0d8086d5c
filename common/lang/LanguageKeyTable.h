#pragma once
// Every text the desktop programs look up in the language files: section,
// key and the English text compiled in as the fallback. The shipped
// language files carry exactly these keys, and callers take their default
// texts from here so that the fallback and the "rcenu" file never drift
// apart. Texts may hold "%s"/"%d" placeholders that the caller fills after
// the look-up; translations keep them in the same order.

#include <array>
#include <string_view>

namespace quorvane {

// Which programs show a text (bit set), so each program's share can be listed.
enum LanguageKeyUser : unsigned {
  kLangScheduler = 1u << 0,  // Velmora Scheduler
  kLangKeywise = 1u << 1,    // Keywise (wizard, tray menu, device list)
  kLangKitroster = 1u << 2,  // Kitroster (Media Center device manager)
};

struct LanguageKeyEntry {
  std::string_view section;
  std::string_view key;
  std::string_view english;
  unsigned users;
};

inline constexpr std::array<std::string_view, 4> kLanguageSections = {"LAB", "WARN", "INFO", "MSG"};

inline constexpr auto kLanguageKeyTable = std::to_array<LanguageKeyEntry>({
    // ---- Shared by several programs ----------------------------------------
    // Buttons of the skinned message box (Keywise, Kitroster); OK also in the
    // scheduler's bit-rate dialog and as the OK/Enter key of the learning list.
    {"LAB", "LAB_YES", "Yes", kLangKeywise | kLangKitroster},
    {"LAB", "LAB_NO", "No", kLangKeywise | kLangKitroster},
    {"LAB", "LAB_OK", "OK", kLangScheduler | kLangKeywise | kLangKitroster},
    // Split-size choice in the editor, interval choice in the wizard.
    {"LAB", "LAB_CUSTOM", "Custom", kLangScheduler | kLangKeywise},
    // Device lists of the wizard's tray and of Kitroster.
    {"LAB", "LAB_DEVICE_NAME", "Device Name", kLangKeywise | kLangKitroster},
    // Ends in a space: the message box shows it as given.
    {"LAB", "LAB_REMOVE_FROM_SCHEDULE_LIST",
     "Please note that all schedules related to this device will also be deleted. Remove this device from the "
     "list? ",
     kLangKeywise | kLangKitroster},

    // ---- Velmora Scheduler ---------------------------------------------------
    // Product name: caption of every message box.
    {"INFO", "INFO_PRODUCT_NAME", "Velmora Scheduler", kLangScheduler},
    // Media Center reminder of the main window.
    {"LAB", "LAB_SCHEDULE_REMINDER", "Reminder : Schedule Recording", kLangScheduler},
    {"WARN", "WARN_REMINDER_MSG",
     "Before using the Velmora Scheduler to arrange recordings, please make sure there is no overlapped recording "
     "schedule on Windows Media Center to avoid recording failure.",
     kLangScheduler},
    {"LAB", "LAB_MSG_SHOW_AGAIN", "Never show this message again", kLangScheduler},
    // Error numbers of the service (number 6 uses ID_8, 7 uses ID_6; there is no ID_7).
    {"WARN", "WARN_ERROR_ID_1", "Schedule ID doesn't exist.", kLangScheduler},
    {"WARN", "WARN_ERROR_ID_2", "Recording time error.", kLangScheduler},
    {"WARN", "WARN_ERROR_ID_3", "Recording time exceeds one day.", kLangScheduler},
    {"WARN", "WARN_ERROR_ID_4", "Incorrect channel.", kLangScheduler},
    {"WARN", "WARN_ERROR_ID_5", "WARNING: The time setting is not valid! Please change the time setting.",
     kLangScheduler},
    {"WARN", "WARN_ERROR_ID_6", "This schedule setting conflicts with another existing schedule.", kLangScheduler},
    {"WARN", "WARN_ERROR_ID_8", "Please select at least one day for recording schedule.", kLangScheduler},
    // Schedule list window: title, columns, tooltips, delete questions, "next" label.
    {"INFO", "INFO_BRIEF_VELMORA_SCHEDULER", "Scheduler", kLangScheduler},
    {"LAB", "LAB_START_TIME", "Start Time", kLangScheduler},
    {"LAB", "LAB_TOTAL_TIME", "Total Time", kLangScheduler},
    {"LAB", "LAB_PROGRAM_NAME", "Program Name", kLangScheduler},
    {"LAB", "LAB_RECORD_CHANNEL", "Channel", kLangScheduler},
    {"LAB", "LAB_RECORDING", "Recording", kLangScheduler},
    {"LAB", "LAB_DONE", "Done", kLangScheduler},
    {"LAB", "LAB_FAILED", "Failed", kLangScheduler},
    {"LAB", "LAB_SERIES_RECORDING", "Series recording", kLangScheduler},
    // Looked up in section LAB although its name begins with MSG_.
    {"LAB", "MSG_RECORD_END_AT", "Recording end at", kLangScheduler},
    {"LAB", "LAB_DEL_SCHEDULE", "Delete a Shedule", kLangScheduler},
    {"LAB", "LAB_DEL_ALL_SCHEDULE", "Delete ALL ?", kLangScheduler},
    {"LAB", "LAB_NEXT_TIME", "Next", kLangScheduler},
    {"LAB", "LAB_COLON", ":", kLangScheduler},
    // Schedule editor: fields in screen order.
    {"LAB", "LAB_ADD_NEW_SCHEDULE", "Add New Schedule", kLangScheduler},
    // Tooltips of the list window's skin buttons (Add uses LAB_ADD_NEW_SCHEDULE).
    {"LAB", "LAB_UPDATE_SCHEDULE", "Update Schedule", kLangScheduler},
    {"LAB", "LAB_DELETE_SCHEDULE", "Delete Schedule", kLangScheduler},
    {"LAB", "LAB_DELETE_ALL_SCHEDULES", "Delete All Schedules", kLangScheduler},
    {"LAB", "LAB_CLOSE", "Close", kLangScheduler},
    {"LAB", "LAB_SOURCE", "Source", kLangScheduler},
    {"LAB", "LAB_VIDEO_SOURCE", "Video Source", kLangScheduler},
    {"LAB", "LAB_COMPOSITE_VIDEO", "Composite", kLangScheduler},
    {"LAB", "LAB_SVIDEO", "S-Video", kLangScheduler},
    {"LAB", "LAB_REC", "Record", kLangScheduler},
    {"LAB", "LAB_AFTER_FINISH_RECORD", "After End Record", kLangScheduler},
    {"LAB", "LAB_EXIT_APPLICATION", "Exit Application", kLangScheduler},
    {"LAB", "LAB_STANDBY", "Standby", kLangScheduler},
    {"LAB", "LAB_HIBERNATES", "Hibernate", kLangScheduler},
    {"LAB", "LAB_SHUT_DOWN", "Shutdown", kLangScheduler},
    {"LAB", "LAB_SERIAL", "Serial", kLangScheduler},
    {"LAB", "LAB_ONCE", "Once", kLangScheduler},
    {"LAB", "LAB_EVERY_SUNDAY", "Every Sunday", kLangScheduler},
    {"LAB", "LAB_EVERY_MONDAY", "Every Monday", kLangScheduler},
    {"LAB", "LAB_EVERY_TUESDAY", "Every Tuesday", kLangScheduler},
    {"LAB", "LAB_EVERY_WEDNSDAY", "Every Wednsday", kLangScheduler},
    {"LAB", "LAB_EVERY_THURSDAY", "Every Thursday", kLangScheduler},
    {"LAB", "LAB_EVERY_FRIDAY", "Every Friday", kLangScheduler},
    {"LAB", "LAB_EVERY_SATURDAY", "Every Saturday", kLangScheduler},
    {"LAB", "LAB_DATE", "Date", kLangScheduler},
    {"LAB", "LAB_DURATION", "Duration", kLangScheduler},
    {"LAB", "LAB_HOUR_MINUTE", "Hour : Minute", kLangScheduler},
    {"LAB", "LAB_END_TIME", "End Time", kLangScheduler},
    // The destination field's label; the "Save to: " line above the disk list
    // uses the same key with "Save to: " as its own fallback.
    {"LAB", "LAB_SAVE_DESTINATION", "Save Destination", kLangScheduler},
    {"LAB", "LAB_DISK", "Disk", kLangScheduler},
    {"LAB", "LAB_AVAIL_TIME", "Available Time", kLangScheduler},
    {"LAB", "LAB_ADVANCED", "Advanced", kLangScheduler},
    {"LAB", "LAB_SPLIT_FILE_SIZE", "Split File Size", kLangScheduler},
    {"LAB", "LAB_CD", "CD", kLangScheduler},
    {"LAB", "LAB_DVD", "DVD", kLangScheduler},
    {"LAB", "LAB_VIDEO_QUALITY", "Video Quality", kLangScheduler},
    // Editor button; the bit-rate dialog's title uses it with "Bit-rate Setting".
    {"LAB", "LAB_BITRATE_SETTING", "Bitrate Setting", kLangScheduler},
    {"LAB", "LAB_SAVE", "Save", kLangScheduler},
    {"LAB", "LAB_CANCEL", "Cancel", kLangScheduler | kLangKeywise},
    // Editor: checks on Save, question on Cancel.
    {"WARN", "WARN_SCHEDULE_PROGRAM_NAME_EMPTY", "Program name cannot be empty", kLangScheduler},
    {"MSG", "MSG_STR_WARN_ENTER_NUMER", "Please enter a number", kLangScheduler},
    {"WARN", "WARN_SCHEDULE_CHANNEL_NUMBER", "Channel number cannot be empty", kLangScheduler},
    {"WARN", "WARN_SCHEDULE_SAVE_FOLDER", "Saving folder cannot be empty", kLangScheduler},
    {"WARN", "WARN_SCHEDULE_FOLDER_NOT_EXIST", "Specified folder is not exist", kLangScheduler},
    {"WARN", "WARN_CHANGE_SAVEPATH_FAILED",
     "The path setting is not vaild! You'll need to prodive administrator permission to save to this folder.",
     kLangScheduler},
    // A name or folder longer than the schedule record holds; "%d" is the limit.
    {"WARN", "WARN_SCHEDULE_TEXT_TOO_LONG", "The text is too long: at most %d characters are allowed.",
     kLangScheduler},
    {"MSG", "MSG_ABORT_SCHEDULE_MODIFICATION", "The Schedule is not finish yet!", kLangScheduler},
    {"MSG", "MSG_ASK_EXIT_PROGRAM", "Exit the program now?", kLangScheduler},
    // Bit-rate dialog.
    {"LAB", "LAB_VIDEO", "Video", kLangScheduler},
    {"LAB", "LAB_MODE", "Mode", kLangScheduler},
    {"LAB", "LAB_VARIABLE", "Variable", kLangScheduler},
    {"LAB", "LAB_CONSTANT", "Constant", kLangScheduler},
    {"LAB", "LAB_AVERAGE", "Average", kLangScheduler},
    {"LAB", "LAB_KBPS", "Kbps", kLangScheduler},
    {"LAB", "LAB_AUDIO", "Audio", kLangScheduler},
    {"LAB", "LAB_APPLY", "Apply", kLangScheduler},

    // ---- Keywise ---------------------------------------------------------------
    // Wizard sheet: caption of every page, Cancel question.
    {"LAB", "LAB_IR_LEARNING", "Keywise", kLangKeywise},
    {"LAB", "LAB_NOT_COMPLETED_WANT_EXIT", "IR learning is not completed! Do you want to end the process?",
     kLangKeywise},
    // Box identification pages; "%s" is the capture device's name.
    {"LAB", "LAB_PRODUCT_NAME", "Q310", kLangKeywise},
    {"LAB", "LAB_WELCOME_1", "Welcome", kLangKeywise},
    {"LAB", "LAB_WELCOME_2",
     "The IR Learning tool will help %s change channel on a satellite or cable TV set top box by transmitting "
     "channel number to the box via an IR blaster cable.",
     kLangKeywise},
    {"LAB", "LAB_WELCOME_3", "1. Connect all devices via cables accordingly.", kLangKeywise},
    {"LAB", "LAB_WELCOME_4", "2. Plug in the IR blaster cable.", kLangKeywise},
    {"LAB", "LAB_WELCOME_5", "3. Boot all devices.", kLangKeywise},
    {"LAB", "LAB_GETREADY_1",
     "Please use the remote control of your cable or satellite TV set top box to start the IR learning. The "
     "wizard will guide you complete the process with ease.",
     kLangKeywise},
    {"LAB", "LAB_INPUTNAME_1", "Name your cable or satellite TV set top box.", kLangKeywise},
    {"LAB", "LAB_INPUTNAME_2", "Name", kLangKeywise},
    // Product name, then the distance that LAB_BEFORELEARN_2 gives.
    {"LAB", "LAB_BEFORELEARN_1",
     "Please hold your set top box remote control as close to the IR sensor on the %s as possible. (The IR sensor "
     "only works within %s-cm distance.)",
     kLangKeywise},
    {"LAB", "LAB_BEFORELEARN_2", "10", kLangKeywise},
    // Brand and model names written into the box catalogue and device entry.
    {"LAB", "LAB_NOT_LISTED", "Not listed", kLangKeywise},
    {"LAB", "LAB_USER_DEFINED", "User Defined", kLangKeywise},
    // Channel-entry questions and their answers.
    {"LAB", "LAB_ONSCREEN_1", "How does your satellite or cable TV set top box show the channel number?",
     kLangKeywise},
    {"LAB", "LAB_ONSCREEN_2", "Without Decimal", kLangKeywise},
    {"LAB", "LAB_ONSCREEN_3", "With Decimal", kLangKeywise},
    {"LAB", "LAB_DIGIT1_1", "What is the maximum number of digits your TV set top box will wait before change channel?",
     kLangKeywise},
    {"LAB", "LAB_DIGIT1_2", "Two digits", kLangKeywise},
    {"LAB", "LAB_DIGIT1_3", "Three digits", kLangKeywise},
    {"LAB", "LAB_DIGIT1_4", "Four digits", kLangKeywise},
    {"LAB", "LAB_DIGIT2_1", "What do you enter to switch to channel 123?", kLangKeywise},
    {"LAB", "LAB_DIGIT2_2", "1 + 2 + 3", kLangKeywise},
    {"LAB", "LAB_DIGIT2_3", "100 + 2 + 3", kLangKeywise},
    {"LAB", "LAB_DIGIT2_4", "Either way", kLangKeywise},
    {"LAB", "LAB_INPUT_1", "What do you change channel?", kLangKeywise},
    {"LAB", "LAB_INPUT_2", "Press only numeric keys", kLangKeywise},
    {"LAB", "LAB_INPUT_3", "Press OK or Enter after numeric keys", kLangKeywise},
    // Learning page: key labels, list columns, instructions and questions.
    {"LAB", "LAB_POWER", "Power", kLangKeywise},
    // The learned-keys list falls back to "00" for this row; messages use "+100".
    {"LAB", "LAB_ADD_100", "+100", kLangKeywise},
    {"LAB", "LAB_DOT", ".", kLangKeywise},
    {"LAB", "LAB_KEY", "Key", kLangKeywise},
    {"LAB", "LAB_1ST", "1st", kLangKeywise},
    {"LAB", "LAB_2ND", "2nd", kLangKeywise},
    {"LAB", "LAB_RESULT", "Result", kLangKeywise},
    {"LAB", "LAB_LEARN_1",
     "Please long press the remote control buttons accordingly and position over the IR sensor of %s. You will "
     "need to learn until you see \"O\" in all column.",
     kLangKeywise},
    {"LAB", "LAB_CHECK_DEVICE_ADVANCE", "Initialize device failed. Please check your device in advance.",
     kLangKeywise},
    {"LAB", "LAB_CLOSE_OTHER_APPLICATION_TRY_AGAIN",
     "A resource conflict occurs! The device is used by capture application. Do you want to continue? Click "
     "\"Yes\" to close capture application and continue, or click \"No\" to close Velmora Scheduler.",
     kLangKeywise},
    // "%s" is the label of the key that already has the code.
    {"LAB", "LAB_KEY_BEEN_ASSIGNED", "This key has been assigned to %s!", kLangKeywise},
    {"LAB", "LAB_1ST_2ND_DIFFERENT", "1st and 2nd are different.", kLangKeywise},
    {"LAB", "LAB_RELEARN_KEY", "Do you want to learn this item again", kLangKeywise},
    {"LAB", "LAB_CANCEL_SAVE_DATA", "All learned buttons will be cleared. Do you want to continue it?",
     kLangKeywise},
    // IR signal interval page.
    {"LAB", "LAB_IRSIGNAL_1",
     "To help the TV set top box receive commands correctly, please set the interval between numeric keys.",
     kLangKeywise},
    {"LAB", "LAB_CURRENT_INTERVAL", "Current Interval", kLangKeywise},
    {"LAB", "LAB_MS", "ms", kLangKeywise},
    {"LAB", "LAB_SHORT", "Short", kLangKeywise},
    {"LAB", "LAB_SUGGESTED", "Suggested", kLangKeywise},
    {"LAB", "LAB_NORMAL", "Normal", kLangKeywise},
    {"LAB", "LAB_LONG", "Long", kLangKeywise},
    // Test pages.
    {"LAB", "LAB_TEST_1",
     "Please use the on-screen keypad to test the assigned task and see if all commands are responded correctly.",
     kLangKeywise},
    {"LAB", "LAB_TEST_2", "Change Channel", kLangKeywise},
    {"LAB", "LAB_TEST_3", "All keys are correct.", kLangKeywise},
    {"LAB", "LAB_TEST_4", "Some keys are missing.", kLangKeywise},
    {"LAB", "LAB_TEST_5", "Turn off your TV set top box, and reboot it.", kLangKeywise},
    // Finish page.
    {"LAB", "LAB_CONGRATULATIONS", "Congratulations!", kLangKeywise},
    {"LAB", "LAB_FINISH_LEARN_1",
     "Your remote control codes have been learned completely. You're now ready to schedule TV shows or a series of "
     "TV shows to record.",
     kLangKeywise},
    {"LAB", "LAB_FINISH_LEARN_2", "Click Finish to close this wizard.", kLangKeywise},
    {"LAB", "LAB_FINISH_LEARN_3", "Create a recording schedule now!", kLangKeywise},
    // Finish could not write the device entry (a name the registry refuses, say).
    {"LAB", "LAB_REGISTER_DEVICE_FAILED",
     "The set top box could not be registered. Please go back and check its name.", kLangKeywise},
    // Tray menu.
    {"LAB", "LAB_SCHEDULE_RECORD", "Schedule Record", kLangKeywise},
    {"LAB", "LAB_DEVICE_MANAGER", "Device Manager", kLangKeywise},
    {"LAB", "LAB_PLAY_MEDIA", "Play Media", kLangKeywise},
    {"LAB", "LAB_EXIT", "Exit", kLangKeywise},
    {"LAB", "LAB_VELMORA", "Velmora", kLangKeywise},
    {"LAB", "LAB_INSTALL_CAPTURE_APPLICATION",
     "TotalMedia player is not found. Please install capture application in advance.", kLangKeywise},
    // Said once when the desktop has no notification area for the tray icon.
    {"LAB", "LAB_NO_TRAY",
     "There is no notification area on this desktop. Keywise keeps running without its icon; start the wizard "
     "with \"Keywise tesk\".",
     kLangKeywise},
    // The wizard sheet's buttons (Cancel is LAB_CANCEL).
    {"LAB", "LAB_WIZARD_BACK", "< Back", kLangKeywise},
    {"LAB", "LAB_WIZARD_NEXT", "Next >", kLangKeywise},
    {"LAB", "LAB_WIZARD_FINISH", "Finish", kLangKeywise},

    // ---- Kitroster ---------------------------------------------------------------
    // Uses only shared keys: LAB_YES, LAB_NO, LAB_OK, LAB_DEVICE_NAME and
    // LAB_REMOVE_FROM_SCHEDULE_LIST (see the top of the table).
});

// The entry of a section and key (exact spelling), or nullptr.
constexpr const LanguageKeyEntry* FindLanguageKey(std::string_view section, std::string_view key) {
  for (const auto& entry : kLanguageKeyTable) {
    if (entry.section == section && entry.key == key) return &entry;
  }
  return nullptr;
}

}  // namespace quorvane
