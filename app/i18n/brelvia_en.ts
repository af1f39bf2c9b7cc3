<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>brelvia::msg</name>
    <message>
        <source>Попытка открыть несуществующий COM-порт</source>
        <translation>Attempt to open a COM port that does not exist</translation>
    </message>
    <message>
        <source>Файл настроек не удалось прочитать; он оставлен как есть, настройки не сохраняются: </source>
        <translation>The settings file cannot be read; it is left as it is, and the settings are not saved: </translation>
    </message>
    <message>
        <source>Порт занят другой программой</source>
        <translation>The port is in use by another program</translation>
    </message>
    <message>
        <source>Ошибка функции SetupComm</source>
        <translation>SetupComm function failed</translation>
    </message>
    <message>
        <source>Ошибка функции SetCommState</source>
        <translation>SetCommState function failed</translation>
    </message>
    <message>
        <source>Ошибка функции SetCommTimeouts</source>
        <translation>SetCommTimeouts function failed</translation>
    </message>
    <message>
        <source>Ошибка функции EscapeCommFunction</source>
        <translation>EscapeCommFunction function failed</translation>
    </message>
    <message>
        <source>Ошибка функции PurgeComm</source>
        <translation>PurgeComm function failed</translation>
    </message>
    <message>
        <source>Ошибка функции GetCommModemStatus</source>
        <translation>GetCommModemStatus function failed</translation>
    </message>
    <message>
        <source>Ошибка функции ClearCommError</source>
        <translation>ClearCommError function failed</translation>
    </message>
    <message>
        <source>Нельзя менять свойство, пока порт открыт</source>
        <translation>The property cannot be changed while the port is open</translation>
    </message>
    <message>
        <source>Ошибка обращения к системному реестру</source>
        <translation>System registry access error</translation>
    </message>
    <message>
        <source>Порт не выбран</source>
        <translation>No port selected</translation>
    </message>
    <message>
        <source>Такой вид цели здесь не поддерживается: </source>
        <translation>This kind of target is not supported here: </translation>
    </message>
    <message>
        <source>Интерфейс GPIO не найден: </source>
        <translation>GPIO interface not found: </translation>
    </message>
    <message>
        <source>Нет прав на запись в интерфейс GPIO (правило udev): </source>
        <translation>No permission to write to the GPIO interface (udev rule): </translation>
    </message>
    <message>
        <source>Устройство не является интерфейсом GPIO: </source>
        <translation>The device is not a GPIO interface: </translation>
    </message>
    <message>
        <source>Ошибка записи в интерфейс GPIO: </source>
        <translation>Error writing to the GPIO interface: </translation>
    </message>
    <message>
        <source>Интерфейс GPIO отключён: </source>
        <translation>GPIO interface disconnected: </translation>
    </message>
    <message>
        <source>Нет связи с rigctld: </source>
        <translation>No connection to rigctld: </translation>
    </message>
    <message>
        <source>Связь с rigctld потеряна: </source>
        <translation>Connection to rigctld lost: </translation>
    </message>
    <message>
        <source>Непонятный ответ rigctld: </source>
        <translation>Unintelligible answer from rigctld: </translation>
    </message>
    <message>
        <source>rigctld отказал в команде PTT: </source>
        <translation>rigctld refused the PTT command: </translation>
    </message>
    <message>
        <source>Неверный адрес rigctld: </source>
        <translation>Invalid rigctld address: </translation>
    </message>
    <message>
        <source>Не удаётся запустить сторожевой процесс; при аварийном завершении программы останется в передаче: </source>
        <translation>The release guard cannot be started; should the program crash, this stays keyed: </translation>
    </message>
    <message>
        <source>Сторожевой процесс не принимает этот выход; при аварийном завершении программы он останется в передаче: </source>
        <translation>The release guard does not take this target; should the program crash, it stays keyed: </translation>
    </message>
    <message>
        <source>Значение в ptt.ini не удалось прочитать, оно не используется: </source>
        <translation>A value in ptt.ini cannot be read and is not used: </translation>
    </message>
    <message>
        <source>Выход назван в ptt.ini дважды и не используется: </source>
        <translation>An output is named twice in ptt.ini and is not used: </translation>
    </message>
    <message>
        <source>Выход совпадает с целью окна и не используется: </source>
        <translation>An output is the window's own target and is not used: </translation>
    </message>
    <message>
        <source>Цель выхода не указана или содержит пробел: </source>
        <translation>The output has no target, or a blank in it: </translation>
    </message>
    <message>
        <source>Задержка должна быть целым числом миллисекунд от 0 до 5000: </source>
        <translation>A delay is a whole number of ms from 0 to 5000: </translation>
    </message>
    <message>
        <source>Выход на последовательный порт должен управлять линией RTS и/или DTR: </source>
        <translation>An output on a serial port keys RTS, DTR or both: </translation>
    </message>
    <message>
        <source>Выход GPIO должен управлять одним выводом, GPIO1..GPIO8, и только им: </source>
        <translation>A GPIO output keys one pin, GPIO1..GPIO8, and nothing else: </translation>
    </message>
    <message>
        <source>Выход на rigctld не управляется линиями RTS, DTR или GPIO: </source>
        <translation>An output on rigctld keys no RTS, DTR or GPIO line: </translation>
    </message>
    <message>
        <source>Эта цель уже названа другим выходом: </source>
        <translation>This target is named by another output already: </translation>
    </message>
    <message>
        <source>Эта цель уже выбрана в окне программы: </source>
        <translation>This target is the one chosen in the window: </translation>
    </message>
    <message>
        <source>Порт педали должен быть одним словом: </source>
        <translation>The foot switch&apos;s port must be one word: </translation>
    </message>
    <message>
        <source>Порт, который ключит передатчик, не может питать педаль: </source>
        <translation>A port that keys the transmitter cannot power the foot switch: </translation>
    </message>
    <message>
        <source>Порт педали недоступен, педаль не работает: </source>
        <translation>The foot switch&apos;s port cannot be reached, the foot switch does nothing: </translation>
    </message>
    <message>
        <source>Порт педали сам ключит передатчик, питание на него не подаётся: </source>
        <translation>The foot switch&apos;s port keys the transmitter itself and is not powered: </translation>
    </message>
    <message>
        <source>Педаль на линии состояния порта в этой версии не поддерживается: </source>
        <translation>A foot switch on a port&apos;s status line is not supported by this version: </translation>
    </message>
    <message>
        <source>Рабочий стол не назначил горячей клавише ни одной клавиши: назначьте её в настройках комбинаций клавиш рабочего стола</source>
        <translation>The desktop has bound no key to the hot key: assign one in the desktop&apos;s shortcut settings</translation>
    </message>
    <message>
        <source>Рабочий стол не сообщает, удерживается ли горячая клавиша: её отпускание читается с X-сервера</source>
        <translation>The desktop does not tell whether the hot key is held: its release is read from the X server</translation>
    </message>
    <message>
        <source>Рабочий стол не сообщает, удерживается ли горячая клавиша: в режиме удержания каждое нажатие переключает передачу</source>
        <translation>The desktop does not tell whether the hot key is held: with Hold to talk each press toggles the transmitter</translation>
    </message>
    <message>
        <source>Педаль на порту, который ключит передатчик, в этой версии не поддерживается: </source>
        <translation>A foot switch on a port that keys the transmitter is not supported by this version: </translation>
    </message>
    <message>
        <source>Не найдено устройств ввода</source>
        <translation>No input devices found</translation>
    </message>
    <message>
        <source>Невозможно открыть устройство ввода</source>
        <translation>Cannot open the input device</translation>
    </message>
    <message>
        <source>Невозможно создать буфер чтения данных</source>
        <translation>Cannot create the data read buffer</translation>
    </message>
    <message>
        <source>Невозможно начать чтение данных</source>
        <translation>Cannot start reading data</translation>
    </message>
    <message>
        <source>Ошибка работы с буфером данных</source>
        <translation>Data buffer error</translation>
    </message>
    <message>
        <source>Микрофон перестал передавать звук</source>
        <translation>The microphone has stopped sending sound</translation>
    </message>
    <message>
        <source>Выбранный микрофон не подключён: </source>
        <translation>The chosen microphone is not connected: </translation>
    </message>
    <message>
        <source>Unable to write to </source>
        <translation>Unable to write to </translation>
    </message>
    <message>
        <source>Нажмите клавишу или кнопку для горячей клавиши (Esc — отмена)</source>
        <translation>Press the key or button for the hot key (Esc cancels)</translation>
    </message>
    <message>
        <source>Горячая клавиша: </source>
        <translation>Hot key: </translation>
    </message>
    <message>
        <source>Клавиша не нажата, горячая клавиша осталась прежней</source>
        <translation>No key was pressed; the hot key is as it was</translation>
    </message>
    <message>
        <source>Тайм-аут передачи (%1) истёк: линия отпущена.</source>
        <translation>Transmit time-out: the line was keyed for %1 and has been released.</translation>
    </message>
    <message>
        <source>Тайм-аут передачи (%1) истёк: линия отпущена. VOX снова включит передачу после паузы.</source>
        <translation>Transmit time-out: the line was keyed for %1 and has been released. VOX keys again after a pause.</translation>
    </message>
    <message>
        <source>Тайм-аут передачи отключён: значение &quot;TransmitTimeout=%1&quot; в %2 не читается как число секунд.</source>
        <translation>Transmit time-out is off: &quot;TransmitTimeout=%1&quot; in %2 cannot be read as a number of seconds.</translation>
    </message>
    <message>
        <source>Ни одна линия не ключится низким уровнем: значение &quot;ActiveLow=%1&quot; в %2 называет не только RTS, DTR и GPIO.</source>
        <translation>No line keys low: &quot;ActiveLow=%1&quot; in %2 names other than RTS, DTR and GPIO.</translation>
    </message>
    <message>
        <source>Горячая клавиша работает только в окне программы: ни одно устройство ввода не читается. См. README (группа &quot;input&quot;).</source>
        <translation>The hot key works only inside this window: no input device can be read. See the README (group &quot;input&quot;).</translation>
    </message>
    <message>
        <source>%1 минута</source>
        <translation>%1 minutes</translation>
    </message>
    <message>
        <source>%1 минуты</source>
        <translation>%1 minutes</translation>
    </message>
    <message>
        <source>%1 минут</source>
        <translation>%1 minutes</translation>
    </message>
    <message>
        <source>1 минута</source>
        <translation>1 minute</translation>
    </message>
    <message>
        <source>%1 секунда</source>
        <translation>%1 seconds</translation>
    </message>
    <message>
        <source>%1 секунды</source>
        <translation>%1 seconds</translation>
    </message>
    <message>
        <source>%1 секунд</source>
        <translation>%1 seconds</translation>
    </message>
    <message>
        <source>1 секунда</source>
        <translation>1 second</translation>
    </message>
    <message>
        <source>Передача, пока нажата клавиша</source>
        <translation>Hold to talk</translation>
    </message>
    <message>
        <source>Добавить rigctld...</source>
        <translation>Add rigctld...</translation>
    </message>
    <message>
        <source>Тайм-аут передачи</source>
        <translation>Transmit time-out</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Микрофон</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Микрофон по умолчанию</source>
        <translation>Default input</translation>
    </message>
    <message>
        <source>Микрофон по умолчанию (%1)</source>
        <translation>Default input (%1)</translation>
    </message>
    <message>
        <source>%1 (не подключён)</source>
        <translation>%1 (not connected)</translation>
    </message>
    <message>
        <source>Ничего не слышно</source>
        <translation>Hears nothing</translation>
    </message>
    <message>
        <source>Ничего не слышно: %1 не подключён</source>
        <translation>Hears nothing: %1 is not connected</translation>
    </message>
    <message>
        <source>Слышно: %1</source>
        <translation>Hears %1</translation>
    </message>
    <message>
        <source>Слышно микрофон по умолчанию</source>
        <translation>Hears the default input</translation>
    </message>
    <message>
        <source>Слышно микрофон по умолчанию (%1)</source>
        <translation>Hears the default input (%1)</translation>
    </message>
    <message>
        <source>Педаль: %1</source>
        <translation>Foot switch: %1</translation>
    </message>
    <message>
        <source>Станция...</source>
        <translation>Station...</translation>
    </message>
    <message>
        <source>Адрес rigctld (узел:порт):</source>
        <translation>rigctld address (host:port):</translation>
    </message>
    <message>
        <source>Неизвестный источник горячей клавиши (portal, evdev, x11, none, auto): </source>
        <translation>Unknown hot key source (portal, evdev, x11, none, auto): </translation>
    </message>
    <message>
        <source>Программа не запущена: нет личной папки для блокировки, не дающей запустить вторую копию (проверены $XDG_RUNTIME_DIR, /tmp/brelvia-%1 и папка кэша)</source>
        <translation>cannot start: no private folder for the lock that keeps a second copy from running (tried $XDG_RUNTIME_DIR, /tmp/brelvia-%1 and the cache folder)</translation>
    </message>
    <message>
        <source>BRELVIA for PowerSDR (в эфире)</source>
        <translation>BRELVIA for PowerSDR (on air)</translation>
    </message>
    <message>
        <source>BRELVIA for PowerSDR (не в эфире)</source>
        <translation>BRELVIA for PowerSDR (released)</translation>
    </message>
    <message>
        <source>Станция</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>Выход %1</source>
        <translation>Output %1</translation>
    </message>
    <message>
        <source>Выход %1 опережение</source>
        <translation>Output %1 lead</translation>
    </message>
    <message>
        <source>Выход %1 хвост</source>
        <translation>Output %1 tail</translation>
    </message>
    <message>
        <source>цель</source>
        <translation>target</translation>
    </message>
    <message>
        <source>RTS низкий</source>
        <translation>RTS low</translation>
    </message>
    <message>
        <source>DTR низкий</source>
        <translation>DTR low</translation>
    </message>
    <message>
        <source>вывод GPIO</source>
        <translation>GPIO pin</translation>
    </message>
    <message>
        <source>GPIO низкий</source>
        <translation>GPIO low</translation>
    </message>
    <message>
        <source>опережение (мс)</source>
        <translation>lead (ms)</translation>
    </message>
    <message>
        <source>хвост (мс)</source>
        <translation>tail (ms)</translation>
    </message>
    <message>
        <source>Убрать</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Добавить выход</source>
        <translation>Add output</translation>
    </message>
    <message>
        <source>Хвост передачи (мс):</source>
        <translation>Push-to-talk tail (ms):</translation>
    </message>
    <message>
        <source>&amp;Хвост передачи (мс):</source>
        <translation>Push-to-talk &amp;tail (ms):</translation>
    </message>
    <message>
        <source>Цель окна ключится низким уровнем:</source>
        <translation>The window&apos;s target keys by going low:</translation>
    </message>
    <message>
        <source>не читается; остаётся как записано, пока не изменено</source>
        <translation>cannot be read; kept as written unless edited</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Вывод GPIO:</source>
        <translation>GPIO pin:</translation>
    </message>
    <message>
        <source>Опережение (мс):</source>
        <translation>Lead (ms):</translation>
    </message>
    <message>
        <source>Хвост:</source>
        <translation>Tail:</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Педаль</source>
        <translation>Foot switch</translation>
    </message>
    <message>
        <source>порт</source>
        <translation>port</translation>
    </message>
    <message>
        <source>линия</source>
        <translation>line</translation>
    </message>
    <message>
        <source>низкий</source>
        <translation>low</translation>
    </message>
    <message>
        <source>питание</source>
        <translation>power</translation>
    </message>
    <message>
        <source>горячая клавиша: %1</source>
        <translation>hot key: %1</translation>
    </message>
    <message>
        <source> (выбрано)</source>
        <translation> (chosen)</translation>
    </message>
    <message>
        <source>устройства ввода (клавиатур: %1, устройств с клавишами: %2)</source>
        <translation>input devices (keyboards: %1, devices with keys: %2)</translation>
    </message>
    <message>
        <source>устройства ввода (клавиатур: %1, устройств с клавишами: %2, недоступных для чтения: %3)</source>
        <translation>input devices (keyboards: %1, devices with keys: %2, devices not readable: %3)</translation>
    </message>
    <message>
        <source>нет клавиатуры: %1; </source>
        <translation>no keyboard among the %1; </translation>
    </message>
    <message>
        <source>X11%1</source>
        <translation>X11%1</translation>
    </message>
    <message>
        <source>, но дисплея нет: все клавиши читаются отпущенными</source>
        <translation>, but no display: every key reads as up</translation>
    </message>
    <message>
        <source>нет и дисплея X: источника нет, все клавиши читаются отпущенными</source>
        <translation>no X display either: none, every key reads as up</translation>
    </message>
    <message>
        <source>портал рабочего стола (GlobalShortcuts)%1</source>
        <translation>desktop portal (GlobalShortcuts)%1</translation>
    </message>
    <message>
        <source>, его ещё нет: ожидание</source>
        <translation>, not there yet: waiting for it</translation>
    </message>
    <message>
        <source>портал рабочего стола назначает только клавиши, не &quot;%1&quot;: кнопки мыши читаются с устройств ввода</source>
        <translation>the desktop portal binds keys only, not the &quot;%1&quot;: mouse buttons are read from the input devices</translation>
    </message>
    <message>
        <source>портал рабочего стола не может назначить выученную клавишу: она читается с устройств ввода</source>
        <translation>the desktop portal cannot bind the learned key: it is read from the input devices</translation>
    </message>
    <message>
        <source>клавиша выучивается с устройств ввода</source>
        <translation>a key is learned from the input devices</translation>
    </message>
    <message>
        <source>портал рабочего стола не назначил комбинацию (отказ или отмена)</source>
        <translation>the desktop portal did not bind the shortcut (refused or cancelled)</translation>
    </message>
    <message>
        <source>портал рабочего стола назначил &quot;%1&quot; на %2</source>
        <translation>the desktop portal bound &quot;%1&quot; to %2</translation>
    </message>
    <message>
        <source>пока никакую клавишу</source>
        <translation>no key yet</translation>
    </message>
    <message>
        <source>портал рабочего стола сообщает об отпускании в момент нажатия и не отличает удержание клавиши: %1</source>
        <translation>the desktop portal reports each release at its press, so it cannot tell a held key: %1</translation>
    </message>
    <message>
        <source>отпускание читается с X-сервера</source>
        <translation>the release is read from the X server</translation>
    </message>
    <message>
        <source>в режиме удержания каждое нажатие переключает передачу</source>
        <translation>with hold to talk each press toggles</translation>
    </message>
    <message>
        <source>рабочий стол изменил комбинацию: %1</source>
        <translation>the desktop changed the shortcut: %1</translation>
    </message>
    <message>
        <source>клавиши нет</source>
        <translation>no key</translation>
    </message>
    <message>
        <source>портал рабочего стола пропал; ожидание его возвращения</source>
        <translation>the desktop portal has gone; waiting for it to come back</translation>
    </message>
    <message>
        <source>портал рабочего стола вернулся</source>
        <translation>the desktop portal is back</translation>
    </message>
    <message>
        <source>вызов %1 портала рабочего стола не удался: %2</source>
        <translation>the desktop portal&apos;s %1 failed: %2</translation>
    </message>
    <message>
        <source>Использование: %1 [ПАРАМЕТР]
Передача по нажатию: ключит передатчик, поднимая линию RTS и/или DTR последовательного порта,
по кнопке, горячей клавише или VOX.

</source>
        <translation>Usage: %1 [OPTION]
Push to talk: keys a transmitter by raising the RTS and/or DTR line of a serial port,
from a button, a hot key or VOX.

</translation>
    </message>
    <message>
        <source>показать эту справку и завершить работу</source>
        <translation>show this help and end</translation>
    </message>
    <message>
        <source>показать версию и завершить работу</source>
        <translation>show the version and end</translation>
    </message>
    <message>
        <source>перечислить все цели, как их называет список портов, и завершить работу</source>
        <translation>list every keying target, as the port list names them, and end</translation>
    </message>
    <message>
        <source>откуда читать горячую клавишу: portal, evdev, x11, none или auto</source>
        <translation>read the hot key from: portal, evdev, x11, none or auto</translation>
    </message>
    <message>
        <source>
Стандартные параметры Qt (-style, -platform, -display, -reverse, -qwindowgeometry,
...) передаются библиотеке.

Без параметров открывается окно; запуск при работающей копии возвращает окно этой
копии.
</source>
        <translation>
Qt&apos;s standard options (-style, -platform, -display, -reverse, -qwindowgeometry,
...) go to the toolkit.

Without an option the window opens; a start while a copy runs brings that copy&apos;s
window back.
</translation>
    </message>
    <message>
        <source>Свернуть</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Индикатор On AIR: не в эфире</source>
        <translation>On AIR indicator: released</translation>
    </message>
    <message>
        <source>Индикатор On AIR: в эфире</source>
        <translation>On AIR indicator: on air</translation>
    </message>
    <message>
        <source>Уровень сигнала микрофона</source>
        <translation>Microphone signal level</translation>
    </message>
    <message>
        <source>неизвестный параметр &apos;%1&apos;</source>
        <translation>unknown option &apos;%1&apos;</translation>
    </message>
    <message>
        <source>лишний аргумент &apos;%1&apos;</source>
        <translation>unexpected argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>параметру &apos;%1&apos; нужно значение</source>
        <translation>option &apos;%1&apos; needs a value</translation>
    </message>
    <message>
        <source>Передача по нажатию: ключит передатчик (%1)</source>
        <translation>Push to talk: keys the transmitter (%1)</translation>
    </message>
</context>
</TS>
