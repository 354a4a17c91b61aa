// The HRESULTs that the library's filters define for themselves.

#pragma once

#include <windows.h>

namespace vexa {

// Outcomes that a filter reports to its own pins. They follow S_FALSE, where the platform defines nothing.
inline constexpr HRESULT S_RESYNC = 2;
inline constexpr HRESULT S_SEND_EOS = 3;
inline constexpr HRESULT S_EOS_SENT = 4;
inline constexpr HRESULT S_SIZECHANGED = 5;
inline constexpr HRESULT S_FORWARD = 6;
inline constexpr HRESULT S_INCOMPLETESYNC = 7;
inline constexpr HRESULT S_EXCEPTION = 8;
inline constexpr HRESULT S_CHANGEPINTYPE = 9;
inline constexpr HRESULT S_OFFSETADJUSTED = 10;

inline constexpr HRESULT KPXR_S_DVR_WAITING = 0x00050024;
inline constexpr HRESULT KPXR_S_RESPONSE_PENDING = 0x00050048;
inline constexpr HRESULT KPXR_S_WRONG_STATE = 0x00050055;

inline constexpr auto KPXR_E_INVALID_DATA = static_cast<HRESULT>(0x80050013);
inline constexpr auto KPXR_E_INVALID_HEADER = static_cast<HRESULT>(0x80050014);
inline constexpr auto KPXR_E_DISABLED = static_cast<HRESULT>(0x80050015);
inline constexpr auto KPXR_E_INVALID_VERSION = static_cast<HRESULT>(0x80050016);
inline constexpr auto KPXR_E_STILLIMAGE_LOCKED = static_cast<HRESULT>(0x80050017);
inline constexpr auto KPXR_E_DVR_DISCARDED_DATA = static_cast<HRESULT>(0x80050020);
inline constexpr auto KPXR_E_DVR_NO_RECORDINGS = static_cast<HRESULT>(0x80050021);
inline constexpr auto KPXR_E_DVR_CORRUPT_STUB_FILE = static_cast<HRESULT>(0x80050022);
inline constexpr auto KPXR_E_DVR_STOPPED = static_cast<HRESULT>(0x80050023);
inline constexpr auto KPXR_E_DVR_CHANGING_ATTRIBUTES = static_cast<HRESULT>(0x80050025);
inline constexpr auto KPXR_E_DVR_SUSPENDED = static_cast<HRESULT>(0x80050026);
inline constexpr auto KPXR_E_DVR_RECORDINGINUSE = static_cast<HRESULT>(0x80050027);
inline constexpr auto KPXR_E_RTSP_PARSING_STREAM = static_cast<HRESULT>(0x80050030);
inline constexpr auto KPXR_E_RTSP_DESCRIBE_FAILED = static_cast<HRESULT>(0x80050031);
inline constexpr auto KPXR_E_RTSP_SETUP_FAILED = static_cast<HRESULT>(0x80050032);
inline constexpr auto KPXR_E_RTSP_PLAY_FAILED = static_cast<HRESULT>(0x80050033);
inline constexpr auto KPXR_E_RTSP_PAUSE_FAILED = static_cast<HRESULT>(0x80050034);
inline constexpr auto KPXR_E_RTSP_TEARDOWN_FAILED = static_cast<HRESULT>(0x80050035);
inline constexpr auto KPXR_E_RTSP_OPTIONS_FAILED = static_cast<HRESULT>(0x80050036);
inline constexpr auto KPXR_E_RTSP_UNAUTHORIZED = static_cast<HRESULT>(0x80050037);
inline constexpr auto KPXR_E_RTSP_RECONNECT = static_cast<HRESULT>(0x80050038);
inline constexpr auto KPXR_E_RTSP_URL_NOT_FOUND = static_cast<HRESULT>(0x80050039);
inline constexpr auto KPXR_E_RTSP_BAD_MEDIATYPE = static_cast<HRESULT>(0x8005003A);
inline constexpr auto KPXR_E_BAD_MULTICAST_ADDRESS = static_cast<HRESULT>(0x8005003B);
inline constexpr auto KPXR_E_BAD_URL_OPTION = static_cast<HRESULT>(0x8005003C);
inline constexpr auto KPXR_E_BAD_INTERLEAVE_OPTION = static_cast<HRESULT>(0x8005003D);
inline constexpr auto KPXR_E_HTTP_GET_FAILED = static_cast<HRESULT>(0x8005003E);
inline constexpr auto KPXR_E_SERVER_NOT_RESPONDING = static_cast<HRESULT>(0x8005003F);
inline constexpr auto KPXR_E_ITEM_NOT_FOUND = static_cast<HRESULT>(0x80050040);
inline constexpr auto KPXR_E_TOO_MANY_CONNECTIONS = static_cast<HRESULT>(0x80050041);
inline constexpr auto KPXR_E_NO_MEDIA = static_cast<HRESULT>(0x80050042);
inline constexpr auto KPXR_E_MEDIA_NOT_SUPPORTED = static_cast<HRESULT>(0x80050042);
inline constexpr auto KPXR_E_BAD_COMMAND = static_cast<HRESULT>(0x80050043);
inline constexpr auto KPXR_E_FIELD_NOT_FOUND = static_cast<HRESULT>(0x80050045);
inline constexpr auto KPXR_E_SESSION_NOT_FOUND = static_cast<HRESULT>(0x80050046);
inline constexpr auto KPXR_E_OPTION_NOT_SUPPORTED = static_cast<HRESULT>(0x80050047);
inline constexpr auto KPXR_E_USER_EXISTS = static_cast<HRESULT>(0x80050049);
inline constexpr auto KPXR_E_AUTHENTICATION_REQUIRED = static_cast<HRESULT>(0x8005004A);
inline constexpr auto KPXR_E_CUDA_DEVICE_NOT_AVAILABLE = static_cast<HRESULT>(0x80050050);
inline constexpr auto KPXR_E_SSE4_NOT_AVAILABLE = static_cast<HRESULT>(0x80050051);
inline constexpr auto KPXR_E_ABORT_WAIT_RESET_SOURCE = static_cast<HRESULT>(0x80050052);
inline constexpr auto KPXR_E_ABORT_WAIT_STOP = static_cast<HRESULT>(0x80050053);
inline constexpr auto KPXR_E_NO_SAMPLE_RETRY = static_cast<HRESULT>(0x80050054);
inline constexpr auto KPXR_E_CUDA_OLD_VERSION = static_cast<HRESULT>(0x80050056);
inline constexpr auto KPXR_E_CUDA_ERROR = static_cast<HRESULT>(0x80050057);
inline constexpr auto KPXR_E_CUDA_TOO_MANY_CONTEXTS = static_cast<HRESULT>(0x80050058);
inline constexpr auto KPXR_E_MAX_PINS_EXCEEDED = static_cast<HRESULT>(0x80050059);
inline constexpr auto KPXR_E_CUDA_DEVICE_CRASHED = static_cast<HRESULT>(0x8005005A);
inline constexpr auto KPXR_E_CUDA_NVCUVENC_MISSING = static_cast<HRESULT>(0x8005005B);
inline constexpr auto KPXR_E_WMVCORE_MISSING = static_cast<HRESULT>(0x8005005C);
inline constexpr auto KPXR_E_MULTIPASS_NOT_SUPPORTED = static_cast<HRESULT>(0x8005005D);
inline constexpr auto KPXR_E_DICOM_MPEG2_STREAM_INCOMPATIBLE = static_cast<HRESULT>(0x8005005F);
inline constexpr auto KPXR_E_SCRAMBLED_CONTENT = static_cast<HRESULT>(0x80050060);
inline constexpr auto KPXR_E_TOO_MANY_CONVERSIONS = static_cast<HRESULT>(0x80050061);

inline constexpr auto E_ABORTED_BY_THIS_FILTER = static_cast<HRESULT>(0xFEDCBA97);
inline constexpr auto E_ABORTED_BY_DOWNSTREAM_FILTER = static_cast<HRESULT>(0xFEDCBA98);

}  // namespace vexa
