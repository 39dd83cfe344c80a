// The Internet calls the engine makes for one HTTP request, in their Windows
// shapes: a session, a connection to a server, a request on it, sending it,
// reading the status code and the reply. Over libcurl. Failures return null or
// FALSE and leave their reason for GetLastError (winbase.h).
#pragma once

#include <cstdint>

#include "qelplat/win32.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;
using DWORD_PTR = uintptr_t;

// Access types of InternetOpenA. PRECONFIG takes the user's proxy settings (the
// http_proxy and no_proxy variables); DIRECT never uses a proxy.
#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1

#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_SERVICE_HTTP 3

// Request flags. The layer keeps no cache, so both only say what the caller wants.
#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000u

// HttpQueryInfoA: the reply's status code as text.
#define HTTP_QUERY_STATUS_CODE 19

// Options of InternetSetOptionA, in milliseconds (a DWORD; 0 means no limit). Set on
// a session they hold for every request opened from it afterwards.
// CONNECT_TIMEOUT limits the connection to the server; RECEIVE_TIMEOUT limits the
// whole exchange, from the start of HttpSendRequestA to the last byte of the reply.
#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6

// Error codes left for GetLastError.
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INTERNET_TIMEOUT 12002
#define ERROR_INTERNET_INTERNAL_ERROR 12004
#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007
#define ERROR_INTERNET_INVALID_OPTION 12009
#define ERROR_INTERNET_OPERATION_CANCELLED 12017
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018
#define ERROR_INTERNET_INCORRECT_HANDLE_STATE 12019
#define ERROR_INTERNET_CANNOT_CONNECT 12029
#define ERROR_INTERNET_CONNECTION_ABORTED 12030
#define ERROR_INTERNET_CONNECTION_RESET 12031
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152

// A session; the agent name becomes the User-Agent header. Proxy names and flags
// other than 0 are not supported.
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);
// A connection to an HTTP server, by host name or IPv4 address (letters, digits,
// '.', '-' and '_' only). Nothing is sent yet. User name and password are not
// supported (null).
HINTERNET InternetConnectA(HINTERNET session, LPCSTR serverName, INTERNET_PORT serverPort, LPCSTR userName,
                           LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context);
// A request with the verb "GET" or "POST" on an absolute path (starting with '/',
// no spaces or control characters). Version, referrer and accepted types must be
// null. Redirections are not followed: a 3xx reply is the reply.
HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR version,
                           LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// Sends the request with the extra header lines ("Name: value\r\n" each; a length
// of (DWORD)-1 means up to the zero byte) and the optional body, and returns once
// the reply's header lines have arrived. Fails when the server cannot be reached,
// does not answer in time or answers something that is not HTTP.
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength);
// Only HTTP_QUERY_STATUS_CODE: writes the code as text and a zero byte into buffer
// (bufferLength bytes), and sets bufferLength to the number of characters. A buffer
// too small fails with ERROR_INSUFFICIENT_BUFFER and sets bufferLength to the bytes
// needed. index must be null.
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index);
// Reads up to toRead bytes of the reply body into buffer, waiting for them when
// none are there. TRUE with *read 0 at the end of the body; FALSE when the
// connection fails or times out before the end.
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read);
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);
// Closes a handle. It may be called from another thread while a call on the handle,
// or on a handle opened from it, is running: that call then fails with
// ERROR_INTERNET_OPERATION_CANCELLED, and so does every later call on the handles
// opened from it, which their owner still closes. FALSE for a handle not open.
BOOL InternetCloseHandle(HINTERNET handle);
