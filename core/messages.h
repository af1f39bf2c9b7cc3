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

// The USB sound interfaces' GPIO; the node's name follows ("hidraw0").
inline constexpr const char* GpioNotFound = "Интерфейс GPIO не найден: ";
inline constexpr const char* GpioDenied = "Нет прав на запись в интерфейс GPIO (правило udev): ";
inline constexpr const char* GpioNotInterface = "Устройство не является интерфейсом GPIO: ";
inline constexpr const char* GpioWrite = "Ошибка записи в интерфейс GPIO: ";
inline constexpr const char* GpioGone = "Интерфейс GPIO отключён: ";

// rigctld; the target's address follows ("localhost:4532"), for a refusal with the rig's code
// after it (", RPRT -11"); for a bad address, the text the operator gave.
inline constexpr const char* RigctldNoConnection = "Нет связи с rigctld: ";
inline constexpr const char* RigctldLost = "Связь с rigctld потеряна: ";
inline constexpr const char* RigctldBadAnswer = "Непонятный ответ rigctld: ";
inline constexpr const char* RigctldRefused = "rigctld отказал в команде PTT: ";
inline constexpr const char* RigctldAddress = "Неверный адрес rigctld: ";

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
