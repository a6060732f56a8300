/*
 * Gives the program one set of compile-time numbers, usable in case labels and constant
 * expressions with no start-up order to respect. A number is distinct within its kind and window,
 * not across the header: 1014 is both the main window's open-file control and a folder field of
 * the configuration dialog. Menu commands pass through MenuId, which brings large ones into the
 * range wx accepts, while strings and controls stand as written. As the XRC files use the same
 * numbers, a change here has to be made there too.
 */
#pragma once
// Numeric ids shared by the code and the language library: dialog
// templates, controls, menu commands, bitmaps, icons and strings. The XRC
// files name their objects with these numbers.

namespace ids {

// Templates
constexpr int IDD_ABOUTBOX = 100;
// The main menu below is also 104. The Q1, Q2, PX1 and DX10 menus likewise carry the number of
// their window's template, so a number identifies a resource only together with its kind.
constexpr int IDD_MAINWINDOW = 104;
constexpr int IDD_CONFIGURATION = 139;
constexpr int IDD_TIMERMODEOPTIONS = 157;

// Menus
constexpr int IDR_MAINMENU = 104;

// Icons and bitmaps
constexpr int IDI_APPICON = 128;
constexpr int IDI_COMMS_LOG = 144;
constexpr int IDB_PLAY = 149;
constexpr int IDB_PAUSE = 150;
constexpr int IDB_RECORD = 151;
constexpr int IDB_STOP = 152;
// The disabled set starts with pause, while the enabled set starts with play. Adding 4 therefore
// works for record (151 to 155) and stop (152 to 156), but turns play (149) into the disabled
// pause (153). Pair these bitmaps by name.
constexpr int IDB_PAUSE_DISABLED = 153;
constexpr int IDB_PLAY_DISABLED = 154;
constexpr int IDB_RECORD_DISABLED = 155;
constexpr int IDB_STOP_DISABLED = 156;
// The link cursor further down is 185 as well. Bitmaps and cursors are told apart by kind, so the
// two must not be looked up in one table keyed by number alone.
constexpr int IDB_SPLASH = 185;

// Main window controls
constexpr int IDC_ERASE = 1002;
constexpr int IDC_PLAY = 1003;
// Recording on and off are two controls, with stop at 1005 between them. A range test from 1004 to
// 1009 would catch stop too.
constexpr int IDC_RECORD_ON = 1004;
constexpr int IDC_STOP = 1005;
constexpr int IDC_RECORD_OFF = 1009;
constexpr int IDC_OPEN_FILE = 1014;
constexpr int IDC_FILE_PREFIX = 1015;
constexpr int IDC_PAUSE = 1018;
constexpr int IDC_DOWNLOAD = 1020;
constexpr int IDC_STATUS = 1037;
constexpr int IDC_DOWNLOAD_PROGRESS = 1049;
constexpr int IDC_PROFILE_LIST = 1055;
constexpr int IDC_REMAINING_TIME = 1061;
constexpr int IDC_WAVEFORM = 1073;
constexpr int IDC_RECORDING_LIST = 1132;
constexpr int IDC_APPLY_PROFILE = 1144;
constexpr int IDC_RECORDER_ID = 1145;
constexpr int IDC_PLAYBACK_FILE = 1146;
constexpr int IDC_PROFILE_TEXT = 1147;
constexpr int IDC_SELECTION_SUMMARY = 1151;
constexpr int IDC_TIMELINE = 1152;

// About box controls
constexpr int IDC_VERSION_TEXT = 1062;
// The user-rights dialog uses 1208 for its profiles control. A handler shared by both windows
// would have to check which window sent the event.
constexpr int IDC_WEB_LINK = 1208;

// Configuration dialog controls
constexpr int IDC_CFG_DOWNLOAD_FOLDER = 1013;
// Equal to the main window's IDC_OPEN_FILE, which is harmless while each window looks up its own
// children. A search that starts from a common parent could find the wrong one.
constexpr int IDC_CFG_DECRYPT_FOLDER = 1014;
constexpr int IDC_CFG_LINK_KIND = 1058;
constexpr int IDC_CFG_BROWSE_DOWNLOAD = 1059;
constexpr int IDC_CFG_BROWSE_DECRYPT = 1060;
constexpr int IDC_CFG_AUTO_DECRYPT = 1086;
constexpr int IDC_CFG_WAVE_CUT_TIME = 1096;
constexpr int IDC_CFG_WAVE_CUT_SIZE = 1097;
// Each cut-by control lies 3 above the wave-cut control of the same measure: 1096 with 1099 for
// time, 1097 with 1100 for size. The IM2 pair does not follow this, being 1101 and 1224.
constexpr int IDC_CFG_CUT_BY_TIME = 1099;
constexpr int IDC_CFG_CUT_BY_SIZE = 1100;
constexpr int IDC_CFG_IM2_CUT = 1101;
constexpr int IDC_CFG_LINK_LABEL = 1128;
constexpr int IDC_CFG_WAVE_GROUP = 1169;
constexpr int IDC_CFG_BROWSE_PROFILE = 1191;
constexpr int IDC_CFG_PROFILE_FILE = 1192;
constexpr int IDC_CFG_USE_PROFILE = 1193;
constexpr int IDC_CFG_LINK_CHOICE = 1220;
constexpr int IDC_CFG_ACCELERATION = 1221;
constexpr int IDC_CFG_HIGH_SPEED = 1222;
constexpr int IDC_CFG_LINK_HINT = 1223;
constexpr int IDC_CFG_IM2_CUT_SIZE = 1224;
// The low and high ends are numbered far from IDC_CFG_ACCELERATION at 1221, so code that shows,
// hides or enables the three together has to name each of them.
constexpr int IDC_CFG_ACCEL_LOW = 1338;
constexpr int IDC_CFG_ACCEL_HIGH = 1339;

// Main menu commands. wx menu ids stop at 32767, so a command of 32768 and
// above is known to wx (and named in the XRC menus) by its id less 32768.
constexpr int MenuId(int command) { return command >= 32768 ? command - 32768 : command; }
// MenuId(32771) gives 3, and 32767 would pass unchanged. The mapping can fold two inputs together,
// since 3 and 32771 both give 3, so a new command below 32768 must avoid the reduced values. Those
// made from 32771 to 32854 lie between 3 and 86, under the lowest template number, 100.
constexpr int ID_CONFIGURATION = MenuId(32771);
// The entries for the integrations are scattered: this one becomes 4, T2 51, DX10 55, W2 Plus 61,
// Q1 62, V5 63, Q2 72 and PX1 73. Unrelated commands lie between them, so a range test cannot pick
// out the integrations.
constexpr int ID_INTEG_SNF = MenuId(32772);
constexpr int ID_SHOW_COMMS_LOG = MenuId(32774);
constexpr int ID_CONVERT = MenuId(32775);
constexpr int ID_RECORDER_CLOCK = MenuId(32777);
constexpr int ID_ENHANCE = MenuId(32778);
constexpr int ID_DEVICE_PIN = MenuId(32779);
constexpr int ID_INFO_VERSION = MenuId(32781);
constexpr int ID_INFO_MEMORY = MenuId(32782);
constexpr int ID_BAD_BLOCKS = MenuId(32783);
constexpr int ID_TIMER_PROGRAMME = MenuId(32785);
constexpr int ID_INFO_LINK = MenuId(32786);
constexpr int ID_LOW_LEVEL_FORMAT = MenuId(32787);
constexpr int ID_PROFILES = MenuId(32803);
constexpr int ID_DOWNLOAD = MenuId(32808);
constexpr int ID_ERASE = MenuId(32809);
constexpr int ID_LIST_RECORDINGS = MenuId(32811);
constexpr int ID_LEAVE_TEST_MODE = MenuId(32815);
// The three modes become 48, 49 and 50, so the mode can be had by subtracting the first id. The T2
// entry is 51, which makes ID_LED_MODE3 the last value for which that subtraction is valid.
constexpr int ID_LED_MODE1 = MenuId(32816);
constexpr int ID_LED_MODE2 = MenuId(32817);
constexpr int ID_LED_MODE3 = MenuId(32818);
constexpr int ID_INTEG_T2 = MenuId(32819);
constexpr int ID_USER_RIGHTS = MenuId(32820);
constexpr int ID_VOX_ON = MenuId(32821);
constexpr int ID_VOX_OFF = MenuId(32822);
constexpr int ID_INTEG_DX10 = MenuId(32823);
// 32829 less 32768 is 61. This reduced number is the one wx and the XRC menu know, so a comparison
// with 32829 itself would not match.
constexpr int ID_INTEG_W2P = MenuId(32829);
constexpr int ID_INTEG_Q1 = MenuId(32830);
constexpr int ID_INTEG_V5RF = MenuId(32831);
constexpr int ID_INTEG_Q2 = MenuId(32840);
constexpr int ID_INTEG_PX1 = MenuId(32841);
constexpr int ID_PX1_OFFLINE = MenuId(32849);
// Only the two ends are named. They become 82 and 86, a span of five commands, which is also the
// length of IDS_HELP_DOC. A sixth command would need both the upper end and that array extended.
constexpr int ID_HELP_DOC1 = MenuId(32850);
constexpr int ID_HELP_DOC5 = MenuId(32854);
// The three commands from here are reduced as well, to 24833, 24896 and 24898. They stay under the
// wx limit and well clear of the control numbers in this header.
constexpr int ID_OPEN_RECORDING = MenuId(57601);
constexpr int ID_APP_ABOUT = MenuId(57664);
constexpr int ID_HELP_MAIN = MenuId(57666);

// Strings used before or during start-up
constexpr int IDS_APP_NAME = 146;
constexpr int IDS_SETTINGS_FILE = 147;
// The three strings marked as built in do not depend on a strings file being readable. Moving one
// into a language file would make its use at start-up depend on that file having been loaded
// first.
constexpr int IDS_UNABLE_TO_LOAD = 37958;   // built into the program
constexpr int IDS_INSTALLER_KEY = 37966;    // built into the program
constexpr int IDS_LANGUAGE_VALUE = 37967;   // built into the program

// Main window, menus, tool tips and about box (strings.xml)
constexpr int IDS_CHOOSE_PROFILE_FILE = 37712;
constexpr int IDS_NO_PROFILES_IN_FILE = 37713;
constexpr int IDS_NOT_CONNECTED = 37762;
constexpr int IDS_HELP_USER_GUIDE = 37778;
constexpr int IDS_HELP_MISSING = 37779;
constexpr int IDS_VERSION_WORD = 37780;
constexpr int IDS_ABOUT = 37781;
// The four summary texts run from 37782 to 37785, and the profile text's tool tip follows at
// 37786. Stepping past the fourth would fetch a tip instead of a summary part.
constexpr int IDS_SUMMARY_SELECTED = 37782;
constexpr int IDS_SUMMARY_SIZE = 37783;
constexpr int IDS_SUMMARY_WAV_SIZE = 37784;
constexpr int IDS_SUMMARY_RECORDINGS = 37785;
constexpr int IDS_TIP_PROFILE_TEXT = 37786;
constexpr int IDS_STARTED = 37787;
constexpr int IDS_PROFILES = 37788;
constexpr int IDS_CLOSING_STOPS_DOWNLOAD = 37868;
constexpr int IDS_CLOSED = 37869;
constexpr int IDS_VERSION_LINE = 37969;
constexpr int IDS_VERSION_PRODUCT = 37970;
constexpr int IDS_REMAINING_TIME = 37971;
constexpr int IDS_UNKNOWN = 37972;
constexpr int IDS_MENU_FILE = 37979;
constexpr int IDS_MENU_RECORDER = 37980;
constexpr int IDS_MENU_VOX = 37981;
constexpr int IDS_MENU_INTEGRATIONS = 38019;
constexpr int IDS_PX1_WORKING_OFFLINE = 38137;
// The numbers are spelt out, so a document can be given an id elsewhere without moving the rest.
// With the length fixed at 5, a missing entry would silently become 0, while a sixth would not
// compile.
constexpr int IDS_HELP_DOC[5] = {38145, 38146, 38147, 38148, 38149};
// The tips run to 57679 but skip 57678, and the profile text's tip is 37786. Look them up by name
// and not by a control's position. Strings are not put through MenuId, so ids above 32767 stay as
// they are.
constexpr int IDS_TIP_PLAY = 57667;
constexpr int IDS_TIP_PAUSE = 57668;
constexpr int IDS_TIP_STOP = 57669;
constexpr int IDS_TIP_OPEN_FILE = 57670;
constexpr int IDS_TIP_FILE_PREFIX = 57671;
constexpr int IDS_TIP_DOWNLOAD = 57672;
constexpr int IDS_TIP_PROFILE_LIST = 57673;
constexpr int IDS_TIP_APPLY_PROFILE = 57674;
constexpr int IDS_TIP_RECORD_ON = 57675;
constexpr int IDS_TIP_RECORD_OFF = 57676;
constexpr int IDS_TIP_ERASE = 57677;
constexpr int IDS_TIP_RECORDING_LIST = 57679;

// Configuration dialog and the link kinds' names (strings-config.xml)
constexpr int IDS_LINK_NONE = 37703;
// The names of the link kinds are spread over 37703, 37707, 37803, 37997, 38003, 38076, 38077 and
// 38115. A link kind therefore needs an explicit mapping to its text, as no base plus an index
// reaches them.
constexpr int IDS_COM = 37707;
constexpr int IDS_CFG_DOWNLOAD_FOLDER = 37708;
constexpr int IDS_CFG_DOWNLOAD_FOLDER_HINT = 37709;
constexpr int IDS_CFG_WAV_FOLDER = 37710;
constexpr int IDS_CFG_WAV_FOLDER_HINT = 37711;
constexpr int IDS_LINK_TETHER1 = 37803;
constexpr int IDS_LINK_TETHER2 = 37997;
constexpr int IDS_LINK_FAMILY_TETHER2 = 37998;
constexpr int IDS_LINK_SERIAL = 38003;
constexpr int IDS_CFG_TIP_IM2_CUT = 38004;
constexpr int IDS_CFG_TIP_ACCELERATION = 38005;
constexpr int IDS_CFG_TIP_COM_PORT = 38006;
constexpr int IDS_CFG_TIP_LINK_SPEED = 38007;
constexpr int IDS_CFG_TIP_HIGH_SPEED = 38008;
// The gap between the tip at 38008 and this label is taken: 38009 and 38010 are download texts and
// 38011 belongs to playback. A new configuration text cannot go there.
constexpr int IDS_CFG_SPEED_LABEL = 38012;
constexpr int IDS_CFG_PORT_LABEL = 38013;
constexpr int IDS_LINK_TETHER3 = 38076;
constexpr int IDS_LINK_BLUETOOTH = 38077;
constexpr int IDS_CFG_DEVICE_LABEL = 38078;
constexpr int IDS_CFG_TIP_BLUETOOTH_DEVICE = 38079;
constexpr int IDS_LINK_PX1 = 38115;
constexpr int IDS_CFG_TIP_CUT_BY_TIME = 57683;
constexpr int IDS_CFG_TIP_CUT_BY_SIZE = 57684;
constexpr int IDS_CFG_TIP_WAVE_GROUP = 57689;
constexpr int IDS_CFG_TIP_AUTO_DECRYPT = 57690;
constexpr int IDS_CFG_TIP_LINK_KIND = 57691;

// The main window's link: opening, commands, replies, speed changes (strings-link.xml)
constexpr int IDS_LINK_OPENED = 37790;
constexpr int IDS_SEND_FAILED = 37791;
constexpr int IDS_LINK_REOPENS = 37792;
constexpr int IDS_LISTING = 37796;
constexpr int IDS_NO_REPLY = 37801;
constexpr int IDS_SEARCHING_ON = 37802;
constexpr int IDS_ASKING_SPEED_CHANGE = 37866;
constexpr int IDS_SPEED_ACCEPTED = 37921;
constexpr int IDS_LINK_SPEED = 37922;
constexpr int IDS_ASKING_VERSION = 37923;
constexpr int IDS_REASON_UNKNOWN = 37948;
constexpr int IDS_LIST_HAS_ERRORS = 37949;
constexpr int IDS_SPEED_LOWERED = 37950;
constexpr int IDS_HIGH_SPEED_MODE = 38001;
constexpr int IDS_HIGH_SPEED_ANSWERED = 38002;
// This text and 38059 sit in a gap of the script wizard's strings, which stop at 38056 and go on
// at 38060. A loop over the wizard's texts from 38053 to 38073 would run into both.
constexpr int IDS_SNF_CONNECTED = 38057;
constexpr int IDS_SEARCHING_SNF = 38059;
constexpr int IDS_PX1_CONNECTED = 38132;
constexpr int IDS_COMMAND_REFUSED = 39101;
constexpr int IDS_LINE_DROPPED = 39102;
constexpr int IDS_BLOCK_DATA_DROPPED = 39103;

// Recorder identification and the information boxes (strings-identify.xml)
constexpr int IDS_RECORDER_PROBLEM = 130;
constexpr int IDS_ASKING_SETTINGS = 37793;
constexpr int IDS_ASKING_FREE_MEMORY = 37794;
constexpr int IDS_ASKING_CLOCK = 37795;
constexpr int IDS_RECORDER_WARNS = 37902;
constexpr int IDS_RECORDER_WARNING = 37903;
constexpr int IDS_IN_TEST_MODE = 37905;
// For settings and free memory the received text is 118 above the asking text: 37793 to 37911,
// 37794 to 37912. The clock breaks the pattern, as 37795 plus 118 is IDS_RECORDER_RECORDING, so
// the offset must not be used in code.
constexpr int IDS_SETTINGS_RECEIVED = 37911;
constexpr int IDS_FREE_MEMORY_RECEIVED = 37912;
constexpr int IDS_RECORDER_FOUND = 37924;
constexpr int IDS_CLOCK_DRIFTS = 37930;
constexpr int IDS_FIRMWARE_RECEIVED = 37933;
constexpr int IDS_MEMORY = 37936;
constexpr int IDS_MAKER_CODE = 37937;
constexpr int IDS_DEVICE_CODE = 37938;
constexpr int IDS_MEMORY_SIZE = 37939;
constexpr int IDS_T2_FOUND = 37973;
constexpr int IDS_ASKING_MEMORY_CHIPS = 37991;
constexpr int IDS_NO_VOX = 38022;

// Recording list, recorder commands and information boxes (strings-recorder.xml)
constexpr int IDS_MONO = 37731;
// Mono and stereo are neighbours, but the text for an unknown channel count is 37999. Any count
// other than one or two has to be caught before an id is worked out from it.
constexpr int IDS_STEREO = 37732;
// The run from 37737 to 37744 has no gap, yet 37743 is IDS_BIT, whose name sets it apart from the
// list texts around it. Treating the whole run as list texts in order would include it.
constexpr int IDS_LIST_NUMBER = 37737;
constexpr int IDS_LIST_START = 37738;
constexpr int IDS_LIST_LENGTH = 37739;
constexpr int IDS_LIST_BAD = 37740;
constexpr int IDS_LIST_RATE = 37741;
constexpr int IDS_LIST_PERCENT = 37742;
constexpr int IDS_BIT = 37743;
constexpr int IDS_LIST_CHANNELS = 37744;
constexpr int IDS_RECORDING_ON = 37798;
// Off has two texts, this one and the idle one at 37800. A caller has to know the recorder's state
// to choose between them.
constexpr int IDS_RECORDING_OFF = 37799;
constexpr int IDS_RECORDING_OFF_IDLE = 37800;
constexpr int IDS_RECORDER_STOPPED = 37818;
constexpr int IDS_FIRMWARE = 37870;
constexpr int IDS_DATE_AND_BUILD = 37871;
constexpr int IDS_LINK_CAPTION = 37875;
constexpr int IDS_RECORDING = 37878;
constexpr int IDS_FORMAT = 37879;
constexpr int IDS_SETTING_LED_MODE = 37882;
constexpr int IDS_LIST_RECEIVED = 37906;
constexpr int IDS_LISTED = 37907;
constexpr int IDS_RECORDINGS_ON = 37908;
constexpr int IDS_LIST_LINE_REFUSED = 37910;
constexpr int IDS_RECORDER_RECORDING = 37913;
constexpr int IDS_LED_MODE_SET = 37920;
constexpr int IDS_CONNECTED = 37953;
constexpr int IDS_CHANNELS_UNKNOWN = 37999;

// The recorder's clock, VOX, erasing and formatting its memory, test mode (strings-maintenance.xml)
constexpr int IDS_TEST_MODE_TEXT = 131;
constexpr int IDS_FORMAT_NOT_DOWNLOADED = 133;
constexpr int IDS_ERASE_QUESTION = 135;
constexpr int IDS_ERASE_NOT_DOWNLOADED = 136;
constexpr int IDS_TEST_MODE_REFUSED = 37702;
constexpr int IDS_SETTING_CLOCK = 37763;
constexpr int IDS_ERASING_MEMORY = 37797;
constexpr int IDS_FORMAT_ENDED = 37815;
// A format that ended with bad blocks has its own text beside the plain one at 37815, so the
// outcome has to be known before the message is chosen.
constexpr int IDS_FORMAT_ENDED_BAD_BLOCKS = 37816;
constexpr int IDS_ASKING_BAD_BLOCKS = 37872;
constexpr int IDS_STARTING_FORMAT = 37877;
constexpr int IDS_LEAVING_TEST_MODE = 37881;
constexpr int IDS_TEST_MODE_TITLE = 37904;
constexpr int IDS_ERASING_RECORDER = 37914;
constexpr int IDS_PLEASE_WAIT = 37915;
constexpr int IDS_ERASE_STARTED = 37916;
// Easy to confuse with IDS_BAD_BLOCKS at 37935, which differs by one letter, and with the menu
// command ID_BAD_BLOCKS, which is 15 after reduction. All are plain ints, so the compiler accepts
// any of them in place of another.
constexpr int IDS_BAD_BLOCK = 37917;
constexpr int IDS_ERASE_FINISHED = 37918;
constexpr int IDS_ERASE_BAD_BLOCKS = 37919;
constexpr int IDS_BAD_BLOCKS = 37935;
constexpr int IDS_CLOCK_SHOWN = 37945;
constexpr int IDS_TEST_MODE_CAPTION = 37952;
constexpr int IDS_SHARE_OF_MEMORY = 37992;
constexpr int IDS_ESTIMATING = 37993;
constexpr int IDS_FORMAT_WARNING = 37994;
constexpr int IDS_FORMAT_KEEP_CONNECTED = 37995;
constexpr int IDS_HOUR = 38015;
// Singular and plural have separate strings, so a translation can change the whole word. Building
// the plural by adding a letter to IDS_HOUR would fail in languages that form it differently.
constexpr int IDS_HOURS = 38016;
constexpr int IDS_MINUTE = 38017;
constexpr int IDS_MINUTES = 38018;

// Recorder download (strings-download.xml)
constexpr int IDS_DISK_SPACE_SHORT = 148;
constexpr int IDS_CODING_UNSUPPORTED = 37716;
constexpr int IDS_CODING_UNKNOWN = 37717;
constexpr int IDS_NO_CONFIRMATION = 37804;
// The word for a preview is 37805, in the preview block, directly before this one and
// IDS_TRANSFER_OTHER. The three numbers adjoin although the headings separate them, so renumbering
// one block has to take account of the other.
constexpr int IDS_TRANSFER_DOWNLOAD = 37806;
constexpr int IDS_TRANSFER_OTHER = 37807;
constexpr int IDS_NO_ANSWER_TO_REQUEST = 37808;
constexpr int IDS_DOWNLOAD_ESTIMATING = 37809;
constexpr int IDS_SEGMENT_OPEN_FAILED = 37823;
constexpr int IDS_DOWNLOADING_RECORDING = 37884;
constexpr int IDS_DOWNLOAD_LOG = 37885;
constexpr int IDS_DOWNLOAD_RECORDING_START = 37886;
constexpr int IDS_SEGMENT_FILES = 37887;
constexpr int IDS_DOWNLOAD_LOG_RULE = 37888;
constexpr int IDS_SEGMENT_FILE = 37889;
// Differs from IDS_BAD_PAGE_IDENTICAL, 37990, in a single digit. Both are valid bad-page texts, so
// a mistyped number would show a plausible but wrong message.
constexpr int IDS_BAD_PAGE_ACCEPTED = 37890;
constexpr int IDS_DOWNLOAD_RECORDER = 37891;
constexpr int IDS_TRANSFER_STOPPED = 37892;
constexpr int IDS_RESUMING_WITH_PAGES = 37893;
constexpr int IDS_DOWNLOAD_COMPLETE = 37894;
constexpr int IDS_PAGES_OF = 37895;
constexpr int IDS_FILE_NOT_DELETED = 37898;
constexpr int IDS_BLOCK_TIMER_REFUSED = 37899;
constexpr int IDS_DOWNLOAD_STOPPED_AT_PAGE = 37900;
constexpr int IDS_TRANSFER_ENDED_EARLY = 37901;
constexpr int IDS_DOWNLOAD_REFUSED = 37947;
constexpr int IDS_BAD_PAGE_IDENTICAL = 37990;
constexpr int IDS_ALREADY_ON_DISK = 38009;
constexpr int IDS_SEGMENT_COUNT = 38010;
constexpr int IDS_FAT_FOLDER = 38023;

// Preview of a recording still in the recorder (strings-preview.xml)
constexpr int IDS_PREVIEW_WORD = 37805;
constexpr int IDS_PREVIEW_OF_RECORDING = 37941;
constexpr int IDS_PREVIEW_STOPPED = 37942;
constexpr int IDS_PREVIEW_TOO_MUCH_DATA = 37943;
constexpr int IDS_PREVIEW_COMPLETE = 37944;
// This text and the next are numbered in the 39000s, away from the other preview strings at 37805
// and 37941 to 37944. A check for preview texts by number would need both ranges.
constexpr int IDS_PREVIEW_SILENT = 39170;
constexpr int IDS_PREVIEW_ENDED_EARLY = 39171;

// Playback: the players, the waveform and the preview button (strings-playback.xml)
constexpr int IDS_RECORDING_NOT_OPENED = 37715;
constexpr int IDS_WAVEFORM_NOT_AVAILABLE = 37765;
constexpr int IDS_WAVEFORM_HINT = 37766;
constexpr int IDS_SOUND_NO_MEMORY = 37775;
constexpr int IDS_SOUND_DEVICE_UNUSABLE = 37776;
constexpr int IDS_CANNOT_PREVIEW = 38011;

// Conversion to WAV, conversion reports and WAV enhancement (strings-convert.xml)
constexpr int IDS_ENHANCE_CHOICE[7] = {37767, 37768, 37769, 37770, 37771, 37772, 37773};
// Follows directly on the last of the seven enhancement choices, 37773. Choice indices run from 0
// to 6, and 37767 plus 7 would give this file prompt instead of a choice.
constexpr int IDS_ENHANCE_CHOOSE_FILE = 37774;
constexpr int IDS_THE_WAV_FILE = 37824;
constexpr int IDS_EXISTS_ALREADY = 37825;
constexpr int IDS_REPLACE_QUESTION = 37826;
constexpr int IDS_CONVERTING = 37827;
constexpr int IDS_OPENED = 37828;
constexpr int IDS_RECORDING_FILE = 37829;
constexpr int IDS_REPORT_RULE = 37830;
constexpr int IDS_CONVERSION_REPORT = 37831;
constexpr int IDS_RECORDING_TO_WAV = 37832;
constexpr int IDS_SOURCE_IM2 = 37833;
constexpr int IDS_REPORT_WAV_FILE = 37834;
constexpr int IDS_BAD_PAGE_RECORDER = 37835;
constexpr int IDS_RECORDING_WORD = 37836;
constexpr int IDS_PAGE_WORD = 37837;
constexpr int IDS_CONVERSION_COMPLETE = 37838;
constexpr int IDS_CONVERSION_CANCELLED = 37839;
constexpr int IDS_ENHANCING = 37840;
constexpr int IDS_ENHANCE_UNSUITABLE = 37841;
constexpr int IDS_ENHANCE_CAPTION = 37842;
// The report texts from here to IDS_REPORT_END are 37843 to 37861 without a gap, in the order they
// are declared. IDS_REPORT_RULE and IDS_REPORT_WAV_FILE lie outside that run, so it does not cover
// the whole report.
constexpr int IDS_REPORT_RECORDING = 37843;
constexpr int IDS_REPORT_RECORDER = 37844;
constexpr int IDS_REPORT_RECORDING_NUMBER = 37845;
constexpr int IDS_REPORT_RECORDING_START = 37846;
constexpr int IDS_REPORT_RECORDING_LENGTH = 37847;
constexpr int IDS_REPORT_WAV_START = 37848;
constexpr int IDS_REPORT_WAV_LENGTH = 37849;
constexpr int IDS_REPORT_SAMPLE_RATE = 37850;
constexpr int IDS_REPORT_BITS = 37851;
constexpr int IDS_REPORT_CHANNELS = 37852;
constexpr int IDS_REPORT_SAMPLES = 37853;
constexpr int IDS_REPORT_OTHER_RECORDER = 37854;
constexpr int IDS_REPORT_OTHER_RECORDING = 37855;
constexpr int IDS_REPORT_OUT_OF_SEQUENCE = 37856;
constexpr int IDS_REPORT_WRONG_START_TIME = 37857;
constexpr int IDS_REPORT_WRONG_CHECK_BYTES = 37858;
constexpr int IDS_REPORT_PAGES_WITH_ERRORS = 37859;
constexpr int IDS_REPORT_ERROR_TIME = 37860;
constexpr int IDS_REPORT_END = 37861;
// The three file filters follow the report's end, in the order recordings, WAV, all. Where a
// dialog returns a filter index, that index refers to the order in which the caller joined them,
// not to these numbers.
constexpr int IDS_FILTER_RECORDINGS = 37862;
constexpr int IDS_FILTER_WAV = 37863;
constexpr int IDS_FILTER_ALL = 37864;
constexpr int IDS_SOURCE_IX2 = 37964;
constexpr int IDS_INDEX_PAGE_DAMAGED = 38014;
constexpr int IDS_STOP_REMAINING_SEGMENTS = 38021;

// Folder chooser (strings-progress.xml)
constexpr int IDS_FOLDER_HEADING = 37726;
constexpr int IDS_ASK_CREATE_FOLDER = 37727;
constexpr int IDS_FOLDER_NAME_INVALID = 37728;
constexpr int IDS_FOLDER_NOT_CREATED = 37729;

// Communications log (strings-commslog.xml)
constexpr int IDS_NO_LOG_YET = 37974;
constexpr int IDS_LOG_NOT_WRITTEN = 39001;

// Conversion to WAV and WAV enhancement: texts of this program's own
constexpr int IDS_APPLY_TO_REMAINING_SEGMENTS = 39140;
// Strings that this header marks as the program's own are numbered in the 39000s, apart from the
// 37000s and 38000s. Keeping to that range for new ones avoids a clash with a number already
// present in the language files.
constexpr int IDS_WAV_NOT_READABLE = 39141;
constexpr int IDS_ENHANCE_SAME_FILE = 39142;
constexpr int IDS_ENHANCE_FAILED = 39143;
constexpr int IDS_WAV_NOT_CREATED = 39144;

// Durations and repeat periods of the Q-series units' and the PX1 unit's
// timers: 38028-38036 the nine duration steps, 38045-38048 the periods
constexpr int IDS_DURATION_NONE = 38028;
// Step k has the id 38028 plus k, for k from 0 to 8. The length is not always k quarters of an
// hour: step 4 is one hour, but step 5 is two hours and step 8 is 24. A step needs a table to
// become minutes.
constexpr int IDS_DURATION_15M = 38029;
constexpr int IDS_DURATION_30M = 38030;
constexpr int IDS_DURATION_45M = 38031;
constexpr int IDS_DURATION_1H = 38032;
constexpr int IDS_DURATION_2H = 38033;
constexpr int IDS_DURATION_4H = 38034;
constexpr int IDS_DURATION_8H = 38035;
constexpr int IDS_DURATION_24H = 38036;
constexpr int IDS_PERIOD_NONE = 38045;
// Period k is 38045 plus k, from 0 for none to 3 for weekly. The ids between the last duration and
// the first period, 38037 to 38044, are queue texts and the Q units' write question, so the two
// scales cannot be joined.
constexpr int IDS_PERIOD_HOURLY = 38046;
constexpr int IDS_PERIOD_DAILY = 38047;
constexpr int IDS_PERIOD_WEEKLY = 38048;

// PX1 unit: the timer clash check
constexpr int IDS_PX1_PERIOD_TOO_SHORT = 38140;
constexpr int IDS_PX1_CLASH_HEADER = 38141;
// The footer is numbered before the pair text. A message that lists pairs between header and
// footer has to take the ids by name, as counting upwards would put the footer second.
constexpr int IDS_PX1_CLASH_FOOTER = 38142;
constexpr int IDS_PX1_CLASH_PAIR = 38143;
constexpr int IDS_PX1_CLASH_TITLE = 38144;

// USB cables: the FTDI cable's description, and what the user can do
// when a cable cannot be opened
constexpr int IDS_FTDI_CTS_FOLLOWS_RTS = 37747;
constexpr int IDS_FTDI_CTS_IGNORES_RTS = 37748;
constexpr int IDS_NO_LINK_DESCRIPTION = 37749;
constexpr int IDS_FTDI_CHIP_TYPE_0 = 37750;
// The fallback sits right after type 0. Adding a chip type to 37750 would give this text for type
// 1 and unrelated numbers beyond it, so only type 0 and the fallback have texts here.
constexpr int IDS_FTDI_CHIP_OTHER = 37751;
constexpr int IDS_CABLE_NO_ACCESS = 39260;
constexpr int IDS_CABLE_BUSY = 39261;
constexpr int IDS_QUICKUSB_MISSING = 39262;
constexpr int IDS_TETHER3_IDS_NOT_SET = 39263;

// Why a port did not open, and what the user can do about it
constexpr int IDS_PORT_NOT_MAPPED = 39300;
constexpr int IDS_PORT_MISSING = 39301;
constexpr int IDS_PORT_JOIN_GROUP = 39302;
// On Unix-like systems a new group membership reaches a user's programs after a fresh login. Being
// outside the group and having joined it without logging in again are therefore different cases,
// each with its own advice.
constexpr int IDS_PORT_LOG_IN_AGAIN = 39303;
constexpr int IDS_PORT_NO_GROUP_ACCESS = 39304;
constexpr int IDS_PORT_DENIED = 39305;
constexpr int IDS_PORT_IN_USE = 39306;
constexpr int IDS_PORT_NOT_SERIAL = 39307;
constexpr int IDS_PORT_OPEN_FAILED = 39308;

// Integrations: progress texts of the device dialogs' command queues, and
// the notes their queues log
constexpr int IDS_INTEG_READING = 38037;
constexpr int IDS_INTEG_WAITING_FOR_MODULE = 38038;
constexpr int IDS_INTEG_WRITING = 38039;
constexpr int IDS_INTEG_READ_START = 38040;
constexpr int IDS_INTEG_COMMAND_GIVEN_UP = 38041;
constexpr int IDS_INTEG_CANCELLED = 38042;

// Q1 and Q2 tracking units: windows, controls, menu commands and strings
constexpr int IDD_Q1 = 224;
constexpr int IDD_Q2 = 271;
constexpr int IDR_Q1MENU = 224;
constexpr int IDR_Q2MENU = 271;
constexpr int IDD_QSERIES_EVENTS = 2240;
constexpr int IDC_Q_PERM_C = 1046;
constexpr int IDC_Q_PERM_A = 1047;
constexpr int IDC_Q_PERM_OUT1 = 1048;
// The second output's controls are numbered from 1547 to 1549 and from 1560 to 1564, apart from
// the rest of their rows. They cannot be reached by an offset from the first output's controls.
constexpr int IDC_Q_PERM_OUT2 = 1547;
// Timer rows 0-4 by control kind (row 4 is the Q2's fifth row).
constexpr int IDC_Q_TIMER_DATE[5] = {1003, 1011, 1019, 1027, 1539};
// Rows 0 to 3 are 8 apart, but row 4 is not: 1004 plus 32 would be 1036, which is IDC_Q_MOV_A.
// Index the arrays instead of calculating the id.
constexpr int IDC_Q_TIMER_TIME[5] = {1004, 1012, 1020, 1028, 1540};
constexpr int IDC_Q_TIMER_LABEL[5] = {1005, 1013, 1021, 1029, 1541};
constexpr int IDC_Q_TIMER_SPIN[5] = {1006, 1014, 1022, 1030, 1542};
constexpr int IDC_Q_TIMER_PERIOD[5] = {1007, 1015, 1023, 1031, 1543};
// A is one above C in rows 0 to 3, as in 1009 and 1008, but one below it in row 4, 1544 and 1545.
// Deriving one from the other would swap the two in the last row.
constexpr int IDC_Q_TIMER_A[5] = {1009, 1017, 1025, 1033, 1544};
constexpr int IDC_Q_TIMER_C[5] = {1008, 1016, 1024, 1032, 1545};
constexpr int IDC_Q_TIMER_OUT1[5] = {1010, 1018, 1026, 1034, 1546};
// These have no regular step. The numbers 1551 to 1556 inside the gap belong to the adjust-time
// dialog, and 1562 and 1563 are the second outputs of the MOV and TRG groups.
constexpr int IDC_Q_TIMER_OUT2[5] = {1548, 1549, 1560, 1561, 1564};
constexpr int IDC_Q_TIMER_GROUP = 1499;
constexpr int IDC_Q_MOV_PLAIN_USE = 1038;
constexpr int IDC_Q_MOV_CALL_USE = 1039;
// In the MOV group each value is 2 above its use control, 1038 with 1040 and 1039 with 1041. In
// the TRG group it is 1 above, 1049 with 1050 and 1051 with 1052. Code shared by the groups needs
// the ids passed in.
constexpr int IDC_Q_MOV_PLAIN = 1040;
constexpr int IDC_Q_MOV_CALL = 1041;
constexpr int IDC_Q_MOV_C = 1035;
constexpr int IDC_Q_MOV_A = 1036;
constexpr int IDC_Q_MOV_OUT1 = 1037;
constexpr int IDC_Q_MOV_OUT2 = 1562;
constexpr int IDC_Q_TRG_PLAIN_USE = 1049;
constexpr int IDC_Q_TRG_PLAIN = 1050;
constexpr int IDC_Q_TRG_CALL_USE = 1051;
constexpr int IDC_Q_TRG_CALL = 1052;
constexpr int IDC_Q_TRG_A = 1053;
constexpr int IDC_Q_TRG_C = 1054;
constexpr int IDC_Q_TRG_OUT1 = 1055;
constexpr int IDC_Q_TRG_OUT2 = 1563;
constexpr int IDC_Q_TRG_NAME = 1056;
constexpr int IDC_Q_SHOCK = 1489;
constexpr int IDC_Q_VOLTAGE = 1490;
// Each slider is 2 above its number control. The PX1 window uses the same four numbers, 1489 to
// 1492, for motion and voltage, so code for one window must not be handed the other by mistake.
constexpr int IDC_Q_SHOCK_SLIDER = 1491;
constexpr int IDC_Q_VOLTAGE_SLIDER = 1492;
constexpr int IDC_Q_OTHER_GROUP = 1341;
constexpr int IDC_Q_WRITE = 1042;
constexpr int IDC_Q_RESET = 1043;
constexpr int IDC_Q_EVENT_LIST = 2241;
constexpr int IDC_Q_EVENT_EXPORT = 2242;
constexpr int IDC_Q_EVENT_STATUS = 2243;
constexpr int ID_Q_EVENTS_DOWNLOAD = MenuId(32834);
constexpr int ID_Q_EVENTS_CLEAR = MenuId(32835);
// The three microphone commands become 68, 69 and 70. Power off is 71 and the Q2 entry 72, so a
// range for the choice has to end at ID_Q_MIC_BOTH.
constexpr int ID_Q_MIC_INT = MenuId(32836);
constexpr int ID_Q_MIC_EXT = MenuId(32837);
constexpr int ID_Q_MIC_BOTH = MenuId(32838);
constexpr int ID_Q_POWER_OFF = MenuId(32839);
constexpr int IDS_Q_WRITE_QUESTION = 38043;
constexpr int IDS_Q_WRITE_CAPTION = 38044;
constexpr int IDS_Q_CLEAR_EVENTS_QUESTION = 39400;
constexpr int IDS_Q_POWER_OFF_QUESTION = 39401;
constexpr int IDS_Q_BAD_SHOCK = 39402;
constexpr int IDS_Q_BAD_VOLTAGE = 39403;
constexpr int IDS_Q_BAD_NUMBER = 39404;
constexpr int IDS_Q_BAD_NAME = 39405;
constexpr int IDS_Q_BAD_EVENT_INDEX = 39406;
constexpr int IDS_Q_EVENTS_TITLE = 39407;
constexpr int IDS_Q_EVENTS_COUNT = 39408;
constexpr int IDS_Q_EVENTS_EXPORT_FAILED = 39409;
constexpr int IDS_Q_EVENTS_EXPORT_TITLE = 39410;
constexpr int IDS_Q_EVENTS_EXPORT_FILTER = 39411;
constexpr int IDS_Q_EVENTS_COLUMN_DATE = 39412;
constexpr int IDS_Q_EVENTS_COLUMN_TIME = 39413;
constexpr int IDS_Q_EVENTS_COLUMN_ID = 39414;
constexpr int IDS_Q_EVENTS_COLUMN_TEXT = 39415;
constexpr int IDS_Q_CAPTION = 39417;
constexpr int IDS_Q1_TITLE = 39418;
constexpr int IDS_Q2_TITLE = 39419;
// end of the Q1 and Q2 block

// User-rights lock and custom controls
constexpr int IDD_SECURITY = 179;
constexpr int IDD_SEC_PASSWORD = 180;
constexpr int IDD_SEC_NEW_PASSWORD = 181;
constexpr int IDC_SEC_LOCK_GROUP = 1203;
constexpr int IDC_SEC_DOWNLOAD = 1204;
constexpr int IDC_SEC_NEW_PASSWORD = 1205;        // template 181
constexpr int IDC_SEC_TRANSMITTER = 1206;         // template 179
// Equal to IDC_SEC_TRANSMITTER, which belongs to another template. Two case labels with these
// names in one switch would not compile, so each dialog needs its own handler. The same holds for
// the two ids at 1215.
constexpr int IDC_SEC_CONFIRM_PASSWORD = 1206;    // template 181
constexpr int IDC_SEC_APPLY_PROFILE = 1207;
constexpr int IDC_SEC_PROFILES = 1208;
constexpr int IDC_SEC_OPTIONS = 1209;
constexpr int IDC_SEC_LED_MODE = 1210;
constexpr int IDC_SEC_TIMER_PROGRAMME = 1211;
constexpr int IDC_SEC_ERASE = 1212;
constexpr int IDC_SEC_DEVICE_PIN = 1213;
constexpr int IDC_SEC_NETWORK = 1215;             // template 179
constexpr int IDC_SEC_PASSWORD_PROMPT = 1215;     // template 180
constexpr int IDC_SEC_PASSWORD = 1216;
constexpr int IDC_SEC_SET_PASSWORD = 1217;
constexpr int IDC_SEC_NEW_PASSWORD_PROMPT = 1219;
constexpr int IDC_SEC_TIME_SYNC = 1227;
constexpr int IDCUR_LINK = 185;
constexpr int IDCUR_LINK_PRESSED = 186;
constexpr int IDI_TAB_PAGE = 228;
constexpr int IDS_SEC_ENTER_PASSWORD = 37959;
constexpr int IDS_SEC_WRONG_PASSWORD = 37960;
constexpr int IDS_SEC_NO_NEW_PASSWORD = 37961;
constexpr int IDS_SEC_PASSWORDS_DIFFER = 37962;
constexpr int IDS_SEC_ENTER_NEW_PASSWORD = 37963;
constexpr int IDS_SEC_LOCK_NEEDS_PASSWORD = 37965;
constexpr int IDS_TAB_INSERT_FAILED = 38049;
constexpr int IDS_SEC_HASH_FAILED = 39380;  // this program's own

// Recorder clock, VOX, erase and low-level format, bad-block report, test
// mode: templates, icons and the texts of this program's own
constexpr int IDD_ERASE = 160;
constexpr int IDD_SYNC_DEVICE_TIME = 162;
constexpr int IDD_RTC_SYNC_ERROR = 177;
constexpr int IDD_LOW_LEVEL_FORMAT = 182;
constexpr int IDD_WARNING_LOW_FORMAT = 183;
constexpr int IDD_VOX_ENABLE = 187;
constexpr int IDD_TEST_MODE_ON = 266;
// Low, middle and high are 191, 192 and 193. A level of 0 to 2 can be added to this id, and any
// other level has to be limited first.
constexpr int IDI_VOX_LEVEL_LOW = 191;
constexpr int IDI_VOX_LEVEL_MIDDLE = 192;
constexpr int IDI_VOX_LEVEL_HIGH = 193;
constexpr int IDS_CLOCK_REPLY_UNREADABLE = 39600;
constexpr int IDS_VOX_REPLY_INCOMPLETE = 39601;
constexpr int IDS_BAD_BLOCK_COUNT_UNREADABLE = 39602;
constexpr int IDS_MORE_BAD_BLOCKS_THAN_MEMORY = 39603;
constexpr int IDS_MAINTENANCE_REFUSED_BUSY = 39604;
constexpr int IDS_FORMAT_LINE_UNREADABLE = 39605;
constexpr int IDS_CLOCK_OUT_OF_RANGE = 39606;
// PX1 unit: its window, the advanced settings, the adjust-time dialog
constexpr int IDD_PX1 = 277;
constexpr int IDR_PX1MENU = 277;
constexpr int IDD_PX1_ADVANCED = 274;
constexpr int IDD_ADJUST_TIME = 275;
constexpr int IDC_PX1_GEN_UPLOAD = 1063;
constexpr int IDC_PX1_GEN_RECORD = 1064;
constexpr int IDC_PX1_GEN_NOTIFY = 1065;
constexpr int IDC_PX1_GEN_GROUP = 1499;
// Timer rows 0-4 by control kind.
constexpr int IDC_PX1_TIMER_UPLOAD[5] = {1616, 1617, 1618, 1619, 1620};
// Each kind takes five numbers in a row, so row r is 1616, 1621 or 1626 plus r. Row 5 would not
// fail visibly: for upload it gives 1621, the record control of row 0.
constexpr int IDC_PX1_TIMER_RECORD[5] = {1621, 1622, 1623, 1624, 1625};
constexpr int IDC_PX1_TIMER_NOTIFY[5] = {1626, 1627, 1628, 1629, 1630};
// The first four rows carry the same ids as the Q units' rows, but the fifth does not: 1642 here,
// 1539 there. 1642 is also the wizard button of the advanced settings, which is another template.
constexpr int IDC_PX1_TIMER_DATE[5] = {1003, 1011, 1019, 1027, 1642};
constexpr int IDC_PX1_TIMER_TIME[5] = {1004, 1012, 1020, 1028, 1643};
constexpr int IDC_PX1_TIMER_LABEL[5] = {1005, 1013, 1021, 1029, 1644};
constexpr int IDC_PX1_TIMER_SPIN[5] = {1006, 1014, 1022, 1030, 1645};
constexpr int IDC_PX1_TIMER_REPEAT[5] = {1007, 1015, 1023, 1031, 1646};
constexpr int IDC_PX1_MOV_UPLOAD = 1631;
constexpr int IDC_PX1_MOV_RECORD = 1632;
constexpr int IDC_PX1_MOV_NOTIFY = 1633;
constexpr int IDC_PX1_MOV_GROUP = 1341;
constexpr int IDC_PX1_MOTION = 1489;
constexpr int IDC_PX1_VOLTAGE = 1490;
constexpr int IDC_PX1_MOTION_SLIDER = 1491;
constexpr int IDC_PX1_VOLTAGE_SLIDER = 1492;
// The two entries belong to different number ranges, 1634 to 1636 and 1060 to 1062. The second one
// lies 574 below the first for each kind, and the low numbers are also used by the main window and
// other dialogs.
constexpr int IDC_PX1_TGR_UPLOAD[2] = {1634, 1060};
constexpr int IDC_PX1_TGR_RECORD[2] = {1635, 1061};
constexpr int IDC_PX1_TGR_NOTIFY[2] = {1636, 1062};
constexpr int IDC_PX1_WRITE = 1042;
constexpr int IDC_PX1_DEFAULTS = 1043;
constexpr int IDC_PX1_FORMAT = 1658;
// Load, save, advanced and clock become 74 to 77, directly after the PX1 entry of the main menu at
// 73. That entry is not part of this window's menu group.
constexpr int ID_PX1_LOAD = MenuId(32842);
constexpr int ID_PX1_SAVE = MenuId(32843);
constexpr int ID_PX1_ADVANCED = MenuId(32844);
constexpr int ID_PX1_CLOCK = MenuId(32845);
constexpr int IDC_PX1ADV_PIN_RESET = 1637;
constexpr int IDC_PX1ADV_CATEGORY = 1638;
constexpr int IDC_PX1ADV_GRID = 1639;
constexpr int IDC_PX1ADV_DESCRIPTION = 1640;
constexpr int IDC_PX1ADV_SEND = 1641;
constexpr int IDC_PX1ADV_WIZARD = 1642;
constexpr int IDC_ADJUST_DATE_ONLY = 1551;
constexpr int IDC_ADJUST_TIME_ONLY = 1552;
constexpr int IDC_ADJUST_BOTH = 1553;
constexpr int IDC_ADJUST_COMPUTER = 1554;
constexpr int IDC_ADJUST_DATE = 1555;
constexpr int IDC_ADJUST_TIME = 1556;
constexpr int IDS_ADJUST_COMPUTER_CLOCK = 38084;
constexpr int IDS_PX1_SAVE_TITLE = 38113;
constexpr int IDS_PX1_LOAD_TITLE = 38114;
constexpr int IDS_PX1_FILE_OPEN_FAILED = 38133;
constexpr int IDS_PX1_FILE_ERROR = 38134;
// The advanced settings: categories, grid headers, row labels, the NOT
// choices and the row descriptions.
constexpr int IDS_PX1ADV_CAT_VLT = 38086;
// The category captions are not consecutive: 38086, 38088, 38089, 38110 and 38131. A category's
// position in its control has to be mapped to a caption through a list.
constexpr int IDS_PX1ADV_CAT_FTP = 38088;
constexpr int IDS_PX1ADV_CAT_PPP = 38089;
constexpr int IDS_PX1ADV_CAT_SEGSIZE = 38110;
constexpr int IDS_PX1ADV_CAT_NOT = 38131;
constexpr int IDS_PX1ADV_HEADER_SETTING = 38090;
constexpr int IDS_PX1ADV_HEADER_VALUE = 38091;
constexpr int IDS_PX1ADV_VLT_LABEL = 38092;
// Entry i goes with entry i of IDS_PX1ADV_FTP_DESC, so the two arrays must keep the same length
// and order. The fifth label is out of sequence because 38098, the next number, is already the
// first PPP label.
constexpr int IDS_PX1ADV_FTP_LABEL[5] = {38094, 38095, 38096, 38097, 38138};
constexpr int IDS_PX1ADV_PPP_LABEL[3] = {38098, 38099, 38100};
constexpr int IDS_PX1ADV_SEGSIZE_LABEL = 38111;
constexpr int IDS_PX1ADV_NOT_LABEL[2] = {38119, 38120};
constexpr int IDS_PX1ADV_NOT_CHOICE[2] = {38135, 38136};
constexpr int IDS_PX1ADV_VLT_DESC = 38101;
constexpr int IDS_PX1ADV_FTP_DESC[5] = {38103, 38104, 38105, 38106, 38139};
constexpr int IDS_PX1ADV_PPP_DESC[3] = {38107, 38108, 38109};
constexpr int IDS_PX1ADV_SEGSIZE_DESC = 38112;
// The NOT descriptions are 6 above their labels, while the VLT and PPP ones are 9 above theirs. No
// single offset leads from a label to its description.
constexpr int IDS_PX1ADV_NOT_DESC[2] = {38125, 38126};
// Texts of this program's own
constexpr int IDS_PX1_BUSY = 39700;
constexpr int IDS_PX1_VALUE_REFUSED = 39701;
constexpr int IDS_PX1_TITLE = 39702;
constexpr int IDS_PX1ADV_TITLE = 39703;
constexpr int IDS_ADJUST_TITLE = 39704;
constexpr int IDS_ADJUST_INVALID = 39705;
// end of the PX1 block

// T2 transmitter, DX10 module, W2 Plus receiver and V5 switch dialogs
constexpr int IDD_T2 = 178;
constexpr int IDD_DX10 = 194;
constexpr int IDR_DX10MENU = 194;
constexpr int IDD_W2PLUS = 206;
constexpr int IDC_T2_WRITE = 1194;
constexpr int IDC_T2_FREQUENCY = 1197;
constexpr int IDC_T2_POWER_HIGH = 1198;
constexpr int IDC_T2_POWER_LOW = 1199;
constexpr int IDC_T2_SCRAMBLER_ON = 1200;
constexpr int IDC_T2_SCRAMBLER_OFF = 1201;
constexpr int IDC_T2_SCRAMBLER_GROUP = 1205;
constexpr int IDC_T2_SECOND_VALUE = 1220;
constexpr int IDS_T2_FREQUENCY_REFUSED = 37701;
constexpr int IDS_T2_DIALOG_FAILED = 37718;
constexpr int IDS_T2_VERSION_UNREADABLE = 39530;
constexpr int IDS_T2_TX_REFUSED = 39531;
constexpr int IDS_T2_RANGE_REFUSED = 39532;
constexpr int IDS_T2_READ_TIMEOUT = 39533;
constexpr int IDS_T2_RANGE_REVERSED = 39534;
constexpr int IDI_DX10_CLOCK = 195;
constexpr int IDI_DX10_CLOCK_UP = 196;
constexpr int IDI_DX10_CLOCK_DOWN = 197;
// The clock icons are 195, 196 and 197, but the three status icons go up by 2: 199, 201 and 203.
// Adding a status number to the first would land on ids that are not defined here.
constexpr int IDI_DX10_PENDING = 199;
constexpr int IDI_DX10_ACCEPTED = 201;
constexpr int IDI_DX10_FAILED = 203;
constexpr int IDC_DX10_LP_ID = 1247;
constexpr int IDC_DX10_CHECK = 1298;
constexpr int IDC_DX10_WRITE = 1299;
constexpr int IDC_DX10_CODE80 = 1300;
constexpr int IDC_DX10_CODE81 = 1301;
constexpr int IDC_DX10_READ = 1304;
constexpr int IDC_DX10_CLOCK_ICON = 1306;
constexpr int IDC_DX10_STATUS_ICON = 1307;
constexpr int IDC_DX10_CUSTOM = 1314;
constexpr int ID_DX10_IMPORT_PROFILE = MenuId(32826);
constexpr int ID_DX10_EXPORT_PROFILE = MenuId(32828);
constexpr int IDS_DX10_INVALID = 38020;
// The numbers between IDS_DX10_INVALID and this text are used elsewhere: 38021 by conversion,
// 38022 by the VOX message and 38023 by the download. The DX10 texts are therefore not one run.
constexpr int IDS_DX10_REFUSED = 38024;
constexpr int IDS_DX10_ACKNOWLEDGED = 38025;
constexpr int IDS_DX10_UNKNOWN_STATUS = 38026;
constexpr int IDS_DX10_MALFORMED = 38027;
constexpr int IDS_DX10_NO_REPLY = 39540;
constexpr int IDS_DX10_CUSTOM_REFUSED = 39541;
constexpr int IDS_DX10_PROFILE_DAMAGED = 39542;
constexpr int IDS_DX10_EXPORT_FAILED = 39543;
constexpr int IDS_DX10_TITLE = 39544;
constexpr int IDI_W2_NO_LINK = 210;
// Level n is 211 plus n, so level 3 is 214. Outside 0 to 5 the sum still hits real icons: -1 gives
// 210, the no-link icon, and 6 gives 217, the no-level icon. The session starts at level -2, which
// would give 209, not an icon named here.
constexpr int IDI_W2_LEVEL0 = 211;  // up to level 5 at 216
constexpr int IDI_W2_NO_LEVEL = 217;
// Frame n, counted from 1, is 217 plus n, so frame 6 is 223. Counting from 0 with that formula
// would show the no-level icon first.
constexpr int IDI_W2_SEARCH1 = 218;  // the search animation runs to 223
constexpr int IDC_W2_APPLY = 1319;
constexpr int IDC_W2_LED_ON = 1320;
constexpr int IDC_W2_LED_OFF = 1321;
constexpr int IDC_W2_TONE_FIRST = 1322;
// Lies between the first and second tone buttons, and its partner for off is 1329. The session's
// radio values, such as 0, 1 and 2 for the tone, therefore cannot be had by subtracting a first
// id.
constexpr int IDC_W2_LNA_ON = 1323;
constexpr int IDC_W2_TONE_SECOND = 1324;
constexpr int IDC_W2_TONE_NONE = 1325;
constexpr int IDC_W2_SIGNAL_BAR = 1326;
constexpr int IDC_W2_CHANNEL_SPIN = 1327;
constexpr int IDC_W2_CHANNEL = 1328;
constexpr int IDC_W2_LNA_OFF = 1329;
constexpr int IDC_W2_SIGNAL_ICON = 1330;
constexpr int IDC_W2_CHANNEL_LABEL = 1331;
constexpr int IDC_W2_CHANNEL_GROUP = 1332;
constexpr int IDC_W2_TONE_GROUP = 1333;
constexpr int IDC_W2_LED_GROUP = 1334;
constexpr int IDC_W2_BAR_LABEL = 1335;
constexpr int IDC_W2_ICON_LABEL = 1336;
constexpr int IDC_W2_LNA_GROUP = 1337;
constexpr int IDS_W2_CHANNEL_RANGE = 39550;
constexpr int IDS_W2_TITLE = 39551;
constexpr int IDD_V5_FOB = 268;
constexpr int IDD_V5_CHOOSER = 269;
constexpr int IDD_V5_SWITCHING = 270;
constexpr int IDC_V5_FOB_ANY = 1504;
constexpr int IDC_V5_FOB_DISABLED = 1505;
// The fob modes are 1504 to 1506 and their icons 6 above, so this mode's icon is 1512. In the
// switching dialog the distance is 3, from 1515 to 1518.
constexpr int IDC_V5_FOB_PAIRED = 1506;
constexpr int IDC_V5_PAIR_SHOWN = 1507;
constexpr int IDC_V5_NEW_PAIR = 1509;
constexpr int IDC_V5_FOB_ICON_ANY = 1510;  // the icons of the fob's modes run to 1512
// An icon resource whose number continues the dialog's control ids. It comes right after the last
// mode icon control, 1512, so a loop over those controls must stop before it.
constexpr int IDI_V5_CURRENT = 1513;
constexpr int IDI_V5_OTHER = 1514;
constexpr int IDC_V5_SWITCHING_TX = 1515;
constexpr int IDC_V5_SWITCHING_V5 = 1516;
constexpr int IDC_V5_SWITCHING_BOTH = 1517;
constexpr int IDC_V5_SWITCHING_ICON_TX = 1518;  // the icons of the switching modes run to 1520
constexpr int IDC_V5_OPEN_FOB = 1521;
constexpr int IDC_V5_OPEN_SWITCHING = 1522;
constexpr int IDC_V5_FOB_APPLY = 1537;
constexpr int IDC_V5_SWITCHING_APPLY = 1538;
constexpr int IDS_V5_PAIR_CODE_RANGE = 39560;
// end of the T2, DX10, W2 Plus and V5 block
// Store-and-forward receiver: the control window, its downloads, logs and
// information pages
constexpr int IDD_SNF_CONTROL = 207;
constexpr int IDD_SNF_DOWNLOADS = 230;
constexpr int IDD_SNF_LOGS = 231;
constexpr int IDD_SNF_INFO = 233;
// The scripts, downloads and logs icons are 30 above their templates, as in 230 and 260.
// Information breaks the rule with 233 and 262, so each page needs its own pair of ids.
constexpr int IDI_SNF_DOWNLOADS = 260;
constexpr int IDI_SNF_LOGS = 261;
constexpr int IDI_SNF_INFO = 262;
constexpr int IDC_SNF_TABS = 1352;
constexpr int IDC_SNF_PAGE_TITLE = 1366;
constexpr int IDC_SNF_DOWNLOAD = 1368;
constexpr int IDC_SNF_ERASE = 1369;
constexpr int IDC_SNF_RECORDINGS = 1371;
constexpr int IDC_SNF_LOG_SAVE = 1372;
constexpr int IDC_SNF_LOG_ERASE = 1373;
constexpr int IDC_SNF_LOG_LIST = 1375;
constexpr int IDC_SNF_TOPICS = 1377;
constexpr int IDC_SNF_TOPIC_TEXT = 1383;
// end of the store-and-forward receiver block
// Store-and-forward scripts: the wizards' frame, the script wizard and the
// receiver's scripts page
constexpr int IDD_SNF_SCRIPTS = 229;
constexpr int IDD_WIZ_WELCOME = 234;
constexpr int IDD_WIZ_COMPLETION = 235;
constexpr int IDD_WIZ_SAVE_SEND_OPTIONS = 240;
constexpr int IDD_WIZ_REC_SCHEDULE = 241;
constexpr int IDD_WIZ_LINK_SCHEDULE = 242;
constexpr int IDD_WIZ_CONFIRM_ACTIONS = 244;
constexpr int IDD_WIZ_TARGET = 246;
constexpr int IDD_WIZ_SELECT_ACTION = 248;
constexpr int IDD_WIZ_SAVE_AS = 249;
constexpr int IDD_WIZ_SEND_PROGRESS = 250;
constexpr int IDD_WIZ_FILE_SAVED = 251;
constexpr int IDD_WIZ_POWER_CONTROL = 254;
constexpr int IDD_WIZ_ASSIGN_COMMANDS = 256;
constexpr int IDD_WIZ_LINK_POWER = 257;
constexpr int IDD_WIZ_PX1_WELCOME = 292;
// The numbers run welcome, completion, then the two settings pages at 294 and 295. Pages put in
// order by template number would place the completion before the settings.
constexpr int IDD_WIZ_PX1_COMPLETION = 293;
constexpr int IDB_WIZ_HEADER = 208;
constexpr int IDB_WIZ_WATERMARK = 236;
constexpr int IDI_SNF_SCRIPTS = 259;
constexpr int IDC_SNF_SCRIPT_LIST = 1353;
constexpr int IDC_SNF_SCRIPT_NEW = 1355;
constexpr int IDC_SNF_SCRIPT_STATE = 1359;
constexpr int IDC_SNF_SCRIPT_IP = 1360;
constexpr int IDC_SNF_SCRIPT_RESET = 1362;
constexpr int IDC_SNF_SCRIPT_DELETE = 1363;
constexpr int IDC_SNF_SCRIPT_FREE = 1365;
constexpr int IDC_SNF_SCRIPT_MAC = 1399;
constexpr int IDC_WIZ_WELCOME_TITLE = 1385;
constexpr int IDC_WIZ_COMPLETION_TITLE = 1386;
constexpr int IDC_WIZ_SUMMARY_GLYPH[6] = {1387, 1388, 1389, 1390, 1391, 1392};
// Row i pairs with glyph i, 6 numbers lower: row 2 is text 1395 and glyph 1389. There are six
// rows, and a seventh text would be 1399, the scripts page's MAC control.
constexpr int IDC_WIZ_SUMMARY_TEXT[6] = {1393, 1394, 1395, 1396, 1397, 1398};
constexpr int IDC_WIZ_SAVE_SEND_CHOICE = 1402;
constexpr int IDC_WIZ_TIMER_LIST = 1403;
constexpr int IDC_WIZ_TIMER_DATE = 1404;
constexpr int IDC_WIZ_TIMER_TIME = 1405;
constexpr int IDC_WIZ_TIMER_HOURS = 1406;
constexpr int IDC_WIZ_TIMER_HOURS_SPIN = 1407;
constexpr int IDC_WIZ_TIMER_MINUTES = 1408;
constexpr int IDC_WIZ_TIMER_MINUTES_SPIN = 1409;
constexpr int IDC_WIZ_TIMER_SECONDS = 1410;
constexpr int IDC_WIZ_TIMER_SECONDS_SPIN = 1411;
constexpr int IDC_WIZ_TIMER_ADD = 1412;
constexpr int IDC_WIZ_TIMER_REMOVE = 1413;
// Row i is 1414 plus 3i, with its label and spin control at the next two numbers. Row 2 is 1420,
// 1421 and 1422. Unlike the timer rows of the Q and PX1 windows, all rows here keep the step.
constexpr int IDC_WIZ_LINK_TIME[4] = {1414, 1417, 1420, 1423};
constexpr int IDC_WIZ_LINK_LABEL[4] = {1415, 1418, 1421, 1424};
constexpr int IDC_WIZ_LINK_SPIN[4] = {1416, 1419, 1422, 1425};
constexpr int IDC_WIZ_SCRIPT_SUMMARY = 1432;
constexpr int IDC_WIZ_IP_LIST = 1441;
constexpr int IDC_WIZ_ACTION_CHOICE = 1445;
constexpr int IDC_WIZ_BROWSE = 1446;
constexpr int IDC_WIZ_SAVE_PATH = 1447;
constexpr int IDC_WIZ_SEND_BAR = 1448;
constexpr int IDC_WIZ_SEND_STATUS = 1449;
constexpr int IDC_WIZ_SEND_END_BAR = 1450;
constexpr int IDC_WIZ_POWER_CHOICE = 1455;
constexpr int IDC_WIZ_LINK_POWER_CHOICE = 1457;
constexpr int IDC_WIZ_ASSIGNED = 1461;
constexpr int IDC_WIZ_OFFERED = 1462;
constexpr int IDC_WIZ_ASSIGN = 1463;
constexpr int IDC_WIZ_UNASSIGN = 1464;
constexpr int IDC_WIZ_IP_ADDRESS = 1469;
constexpr int IDC_WIZ_IP_TYPED = 1470;
constexpr int IDC_WIZ_IP_FROM_LIST = 1471;
constexpr int IDC_WIZ_MAC_TYPED = 1472;
constexpr int IDC_WIZ_MAC_FROM_LIST = 1473;
// The MAC group is numbered typed, from list, address, while the IP group is address, typed, from
// list. The IP list is also far off at 1441, so one offset scheme cannot serve both groups.
constexpr int IDC_WIZ_MAC_ADDRESS = 1474;
constexpr int IDC_WIZ_MAC_LIST = 1475;
constexpr int IDC_WIZ_SEND_DONE = 1476;
constexpr int IDS_WIZ_TITLE_FONT = 38050;
constexpr int IDS_SCRIPT_WIZARD_CAPTION = 38051;
constexpr int IDS_SCRIPT_WIZARD_PAGE = 38052;
constexpr int IDS_WIZ_WELCOME_TITLE = 38053;
constexpr int IDS_WIZ_WELCOME_SUBTITLE = 38054;
constexpr int IDS_WIZ_COMPLETION_TITLE = 38055;
constexpr int IDS_WIZ_COMPLETION_SUBTITLE = 38056;
constexpr int IDS_WIZ_SELECT_ACTION_TITLE = 38060;
constexpr int IDS_WIZ_SELECT_ACTION_SUBTITLE = 38061;
// The script wizard ids that follow, 38063 to 38073, are all subtitles. Pages without a title id
// of their own can share this one, so changing its text affects each page that uses it.
constexpr int IDS_WIZ_SCRIPT_TITLE = 38062;
constexpr int IDS_WIZ_ASSIGN_SUBTITLE = 38063;
constexpr int IDS_WIZ_POWER_SUBTITLE = 38064;
constexpr int IDS_WIZ_REC_SCHEDULE_SUBTITLE = 38065;
constexpr int IDS_WIZ_LINK_POWER_SUBTITLE = 38066;
constexpr int IDS_WIZ_LINK_SCHEDULE_SUBTITLE = 38067;
constexpr int IDS_WIZ_CONFIRM_SUBTITLE = 38068;
constexpr int IDS_WIZ_SAVE_SEND_SUBTITLE = 38069;
constexpr int IDS_WIZ_SAVE_AS_SUBTITLE = 38070;
constexpr int IDS_WIZ_FILE_SAVED_SUBTITLE = 38071;
constexpr int IDS_WIZ_TARGET_SUBTITLE = 38072;
constexpr int IDS_WIZ_SEND_SUBTITLE = 38073;
// end of the store-and-forward scripts block
// PX1 set-up wizard: its settings pages, their fields, the captions and
// header texts (the captions have ids of their own, as 38145 and 38146
// name help documents)
constexpr int IDD_WIZ_PX1_APN = 294;
constexpr int IDD_WIZ_PX1_FTP = 295;
constexpr int IDC_WIZ_PX1_APN = 1480;
constexpr int IDC_WIZ_PX1_PPP_USER = 1481;
constexpr int IDC_WIZ_PX1_PPP_PASSWORD = 1482;
constexpr int IDC_WIZ_PX1_FTP_SERVER = 1483;
constexpr int IDC_WIZ_PX1_FTP_PORT = 1484;
constexpr int IDC_WIZ_PX1_FTP_USER = 1485;
constexpr int IDC_WIZ_PX1_FTP_PASSWORD = 1486;
constexpr int IDC_WIZ_PX1_FTP_FOLDER = 1487;
// Comes directly after the last help document's text, 38149. A sixth help document therefore
// cannot simply take the next number.
constexpr int IDS_PX1_WIZARD_SETTINGS_TITLE = 38150;
constexpr int IDS_PX1_WIZARD_APN_SUBTITLE = 38151;
constexpr int IDS_PX1_WIZARD_FTP_SUBTITLE = 38152;
// Continues the PX1 unit's own texts, which end at 39705. A new PX1 text has to start above
// IDS_PX1_WIZARD_PAGE, 39707, and not straight after that block.
constexpr int IDS_PX1_WIZARD_CAPTION = 39706;
constexpr int IDS_PX1_WIZARD_PAGE = 39707;
// end of the PX1 set-up wizard block

}  // namespace ids
