// The fixed texts of every failure the program reports, in one place for every subsystem. The
// front-end's error report shows them as they stand.
#pragma once

namespace brelvia {
namespace msg {

// The serial port and the port list.
inline constexpr const char* NoPort = "Попытка открыть несуществующий COM-порт";
inline constexpr const char* PortBusy = "Порт занят другой программой";
inline constexpr const char* SetupComm = "Ошибка функции SetupComm";
inline constexpr const char* SetCommState = "Ошибка функции SetCommState";
inline constexpr const char* SetCommTimeouts = "Ошибка функции SetCommTimeouts";
inline constexpr const char* EscapeCommFunction = "Ошибка функции EscapeCommFunction";
inline constexpr const char* PurgeComm = "Ошибка функции PurgeComm";
inline constexpr const char* GetCommModemStatus = "Ошибка функции GetCommModemStatus";
inline constexpr const char* ClearCommError = "Ошибка функции ClearCommError";
inline constexpr const char* PortOpen = "Нельзя менять свойство, пока порт открыт";
inline constexpr const char* Registry = "Ошибка обращения к системному реестру";

// Audio capture.
inline constexpr const char* NoInputDevice = "Не найдено устройств ввода";
inline constexpr const char* CannotOpenInput = "Невозможно открыть устройство ввода";
inline constexpr const char* CannotPrepare = "Невозможно создать буфер чтения данных";
inline constexpr const char* CannotStart = "Невозможно начать чтение данных";
inline constexpr const char* BufferError = "Ошибка работы с буфером данных";

// The settings file; the file's path follows.
inline constexpr const char* UnableToWrite = "Unable to write to ";

}  // namespace msg
}  // namespace brelvia
