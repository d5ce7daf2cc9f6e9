<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>TAboutBox</name>
    <message>
        <source>About Talvex</source>
        <translation>О программе Talvex</translation>
    </message>
    <message>
        <source>Visit My Home Page </source>
        <translation>Посетите мою страницу </translation>
    </message>
    <message>
        <source>Or Mail Me</source>
        <translation>Или напишите мне</translation>
    </message>
    <message>
        <source>Version %1.%2</source>
        <translation>Версия %1.%2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Создать</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Открыть...</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>Со&amp;хранить</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Сохранить &amp;как...</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Печать...</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>P&amp;rinter Setup...</source>
        <translation>&amp;Настройка принтера...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Выход</translation>
    </message>
    <message>
        <source>&amp;Cut</source>
        <translation>&amp;Вырезать</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Вырезать</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>Вст&amp;авить</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Выд&amp;елить всё</translation>
    </message>
    <message>
        <source>Date/&amp;Time</source>
        <translation>&amp;Дата и время</translation>
    </message>
    <message>
        <source>Add Date/Time</source>
        <translation>Вставить дату и время</translation>
    </message>
    <message>
        <source>Word &amp;Wrap</source>
        <translation>&amp;Перенос по словам</translation>
    </message>
    <message>
        <source>&amp;Russian</source>
        <translation>&amp;Русский</translation>
    </message>
    <message>
        <source>&amp;English</source>
        <translation>&amp;Английский</translation>
    </message>
    <message>
        <source>Convert To &amp;Latin</source>
        <translation>Перевести в &amp;латиницу</translation>
    </message>
    <message>
        <source>Windows To &amp;DOS</source>
        <translation>Windows в &amp;DOS</translation>
    </message>
    <message>
        <source>DOS To &amp;Windows</source>
        <translation>DOS в &amp;Windows</translation>
    </message>
    <message>
        <source>&amp;KOI8-R To Windows</source>
        <translation>K&amp;OI8-R в Windows</translation>
    </message>
    <message>
        <source>&amp;UTF-8 To Windows</source>
        <translation>&amp;UTF-8 в Windows</translation>
    </message>
    <message>
        <source>Windows To UT&amp;F-8</source>
        <translation>Windows в UT&amp;F-8</translation>
    </message>
    <message>
        <source>Re&amp;pair Russian Text</source>
        <translation>&amp;Исправить русский текст</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Найти...</translation>
    </message>
    <message>
        <source>&amp;Font...</source>
        <translation>&amp;Шрифт...</translation>
    </message>
    <message>
        <source>Change Font</source>
        <translation>Изменить шрифт</translation>
    </message>
    <message>
        <source>Show &amp;Hint</source>
        <translation>Показать &amp;подсказку</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;О программе...</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>&amp;Languges</source>
        <translation>&amp;Языки</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>П&amp;оиск</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>&amp;?</source>
        <translation>&amp;?</translation>
    </message>
    <message>
        <source>Text Files (*.txt);;All Files (*.*) (*)</source>
        <translation>Текстовые файлы (*.txt);;Все файлы (*.*) (*)</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>RUS</source>
        <translation>РУС</translation>
    </message>
    <message>
        <source>[no name]</source>
        <translation>[без имени]</translation>
    </message>
    <message>
        <source>File %1 was modified.<byte value="xd"/>
Save changes?</source>
        <translation>Файл %1 был изменён.<byte value="xd"/>
Сохранить изменения?</translation>
    </message>
    <message>
        <source>The file %1 has been changed by another program since it was opened. Overwrite it?</source>
        <translation>Файл %1 изменён другой программой после того, как был открыт. Записать поверх?</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Изменён</translation>
    </message>
    <message>
        <source>Cannot find &quot;%1&quot;</source>
        <translation>Не удаётся найти «%1»</translation>
    </message>
    <message>
        <source>There is no default printer currently selected</source>
        <translation>Принтер по умолчанию не выбран</translation>
    </message>
    <message>
        <source>ENG</source>
        <translation>АНГ</translation>
    </message>
    <message>
        <source>The text already reads as Russian.</source>
        <translation>Текст уже читается как русский.</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Отменить</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>Пов&amp;торить</translation>
    </message>
    <message>
        <source>Search &amp;Again</source>
        <translation>Найти &amp;снова</translation>
    </message>
    <message>
        <source>Find &amp;Previous</source>
        <translation>Найти &amp;предыдущее</translation>
    </message>
    <message>
        <source>&amp;Replace...</source>
        <translation>&amp;Заменить...</translation>
    </message>
    <message>
        <source>&amp;Go To Line...</source>
        <translation>Перейти к с&amp;троке...</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>&amp;Увеличить</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>У&amp;меньшить</translation>
    </message>
    <message>
        <source>&amp;Default Size</source>
        <translation>&amp;Обычный размер</translation>
    </message>
    <message>
        <source>Replaced: %1</source>
        <translation>Заменено: %1</translation>
    </message>
    <message>
        <source>Click a letter to type it; Shift+click for the capital. Ё, ё and the capitals Щ, Ъ, Ь are typed only here.</source>
        <translation>Щёлкните букву, чтобы набрать её; Shift+щелчок — заглавную. Ё, ё и заглавные Щ, Ъ, Ь набираются только здесь.</translation>
    </message>
    <message>
        <source>DOS 866 read as Windows-1251</source>
        <translation>DOS 866, прочитанный как Windows-1251</translation>
    </message>
    <message>
        <source>KOI8-R read as Windows-1251</source>
        <translation>KOI8-R, прочитанный как Windows-1251</translation>
    </message>
    <message>
        <source>UTF-8 read as Windows-1251</source>
        <translation>UTF-8, прочитанный как Windows-1251</translation>
    </message>
    <message>
        <source>%1, then %2</source>
        <translation>%1, затем %2</translation>
    </message>
    <message>
        <source>This text looks like %1: Repair Russian Text (%2)</source>
        <translation>Этот текст похож на %1: Исправить русский текст (%2)</translation>
    </message>
    <message>
        <source>The text has no Russian letters to repair.</source>
        <translation>В тексте нет русских букв, которые можно исправить.</translation>
    </message>
    <message>
        <source>Repaired: %1</source>
        <translation>Исправлено: %1</translation>
    </message>
    <message>
        <source>Convert To Russia&amp;n</source>
        <translation>Перевести в &amp;кириллицу</translation>
    </message>
    <message>
        <source>Check &amp;Spelling</source>
        <translation>Проверять о&amp;рфографию</translation>
    </message>
    <message>
        <source>The Russian dictionary is not installed (Debian package %1)</source>
        <translation>Русский словарь не установлен (пакет Debian %1)</translation>
    </message>
    <message>
        <source>Converting to Russian</source>
        <translation>Перевод в кириллицу</translation>
    </message>
    <message>
        <source>Replacing</source>
        <translation>Замена</translation>
    </message>
    <message>
        <source>Converting to Latin</source>
        <translation>Перевод в латиницу</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Перекодировка</translation>
    </message>
    <message>
        <source>Recoding</source>
        <translation>Перекодировка</translation>
    </message>
    <message>
        <source>Repairing</source>
        <translation>Исправление</translation>
    </message>
    <message>
        <source>Saving</source>
        <translation>Сохранение</translation>
    </message>
    <message>
        <source>Opening</source>
        <translation>Открытие</translation>
    </message>
    <message>
        <source>The personal dictionary %1 cannot be read: %2</source>
        <translation>Личный словарь %1 не читается: %2</translation>
    </message>
    <message>
        <source>The personal dictionary %1 is damaged at line %2; its other words are used</source>
        <translation>Личный словарь %1 повреждён в строке %2; остальные его слова используются</translation>
    </message>
    <message>
        <source>1 character that Windows-1251 lacks became ?: %1</source>
        <translation>Символ, которого нет в Windows-1251, заменён на ?: %1</translation>
    </message>
    <message>
        <source>%1 characters that Windows-1251 lacks became ?: %2</source>
        <translation>Заменено на ? символов, которых нет в Windows-1251: %1 (%2)</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>Passed the end of the text; searched on from the start</source>
        <translation>Поиск дошёл до конца текста и продолжен с начала</translation>
    </message>
    <message>
        <source>Passed the start of the text; searched on from the end</source>
        <translation>Поиск дошёл до начала текста и продолжен с конца</translation>
    </message>
    <message>
        <source>The line number is beyond the total number of lines (%1)</source>
        <translation>Номер строки больше числа строк в тексте (%1)</translation>
    </message>
    <message>
        <source>Zoom: %1%</source>
        <translation>Масштаб: %1%</translation>
    </message>
    <message>
        <source>Click to switch between Russian and English; %1 types Russian, %2 English</source>
        <translation>Щёлкните, чтобы переключиться между русским и английским; %1 — русский, %2 — английский</translation>
    </message>
    <message>
        <source>&amp;Windows-1251</source>
        <translation>&amp;Windows-1251</translation>
    </message>
    <message>
        <source>&amp;UTF-8</source>
        <translation>&amp;UTF-8</translation>
    </message>
    <message>
        <source>UTF-8 with &amp;BOM</source>
        <translation>UTF-8 с &amp;BOM</translation>
    </message>
    <message>
        <source>&amp;KOI8-R</source>
        <translation>&amp;KOI8-R</translation>
    </message>
    <message>
        <source>&amp;DOS 866</source>
        <translation>&amp;DOS 866</translation>
    </message>
    <message>
        <source>&amp;ISO-8859-5</source>
        <translation>&amp;ISO-8859-5</translation>
    </message>
    <message>
        <source>&amp;Mac Cyrillic</source>
        <translation>&amp;Mac (кириллица)</translation>
    </message>
    <message>
        <source>Windows (&amp;CR LF)</source>
        <translation>Windows (&amp;CR LF)</translation>
    </message>
    <message>
        <source>Unix (&amp;LF)</source>
        <translation>Unix (&amp;LF)</translation>
    </message>
    <message>
        <source>&amp;Encoding</source>
        <translation>Ко&amp;дировка</translation>
    </message>
    <message>
        <source>Line &amp;Breaks</source>
        <translation>Пе&amp;реводы строк</translation>
    </message>
    <message>
        <source>Reopen &amp;As</source>
        <translation>Открыть &amp;заново как</translation>
    </message>
    <message>
        <source>Click to choose the encoding and line breaks</source>
        <translation>Щёлкните, чтобы выбрать кодировку и переводы строк</translation>
    </message>
    <message>
        <source>Reopening %1 discards your changes. Reopen it?</source>
        <translation>Повторное открытие %1 отменит ваши изменения. Открыть заново?</translation>
    </message>
    <message>
        <source>Finding</source>
        <translation>Поиск</translation>
    </message>
</context>
<context>
    <name>editor</name>
    <message>
        <source>Cannot print on %1</source>
        <translation>Не удаётся печатать на %1</translation>
    </message>
</context>
<context>
    <name>editor::TextView</name>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Пропустить</translation>
    </message>
    <message>
        <source>Add &amp;to Dictionary</source>
        <translation>&amp;Добавить в словарь</translation>
    </message>
    <message>
        <source>The word cannot be kept in the personal dictionary %1:
%2</source>
        <translation>Слово не удаётся сохранить в личном словаре %1:
%2</translation>
    </message>
</context>
<context>
    <name>files</name>
    <message>
        <source>Cannot create file %1</source>
        <translation>Не удаётся создать файл %1</translation>
    </message>
    <message>
        <source>Cannot open file %1</source>
        <translation>Не удаётся открыть файл %1</translation>
    </message>
    <message>
        <source>Text exceeds memo capacity</source>
        <translation>Текст превышает ёмкость редактора</translation>
    </message>
    <message>
        <source>more than %1 bytes with every line break as CR LF</source>
        <translation>больше %1 байт, если считать каждый перевод строки как CR LF</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>Ошибка чтения</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Ошибка записи</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Не обычный файл</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>это символическая ссылка</translation>
    </message>
    <message>
        <source>it belongs to another user</source>
        <translation>она принадлежит другому пользователю</translation>
    </message>
    <message>
        <source>other users may open it (mode %1)</source>
        <translation>её могут открыть другие пользователи (права %1)</translation>
    </message>
    <message>
        <source>No home folder is known to keep them in.</source>
        <translation>неизвестна домашняя папка, где их хранить.</translation>
    </message>
    <message>
        <source>Cannot use folder %1</source>
        <translation>Нельзя использовать папку %1</translation>
    </message>
    <message>
        <source>%1 lacks these characters of the text: %2
%3: not saved</source>
        <translation>В кодировке %1 нет этих символов текста: %2
%3: не сохранён</translation>
    </message>
    <message>
        <source>UTF-8 with BOM</source>
        <translation>UTF-8 с BOM</translation>
    </message>
    <message>
        <source>DOS 866</source>
        <translation>DOS 866</translation>
    </message>
    <message>
        <source>Mac Cyrillic</source>
        <translation>Mac (кириллица)</translation>
    </message>
    <message>
        <source>%1 with characters Windows-1251 lacks: opened as bytes, saved unchanged.</source>
        <translation>%1 с символами, которых нет в Windows-1251: открыт как байты, сохраняется без изменений.</translation>
    </message>
    <message>
        <source>Not %1: opened as bytes, saved unchanged.</source>
        <translation>Не %1: открыт как байты, сохраняется без изменений.</translation>
    </message>
    <message>
        <source>Mixed line breaks: opened and saved as CR LF.</source>
        <translation>Смешанные переводы строк: открыт и сохраняется с CR LF.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Usage: talvex [FILE]
       talvex [TOOLKIT OPTIONS] -- FILE
Opens FILE in the Talvex editor; without FILE, an empty document.
FILE may be Windows-1251, UTF-8 with or without BOM, KOI8-R, DOS 866,
ISO-8859-5 or Mac Cyrillic text: its encoding is found on opening.
Everything after &quot;--&quot; is a file name, even when it begins with &quot;-&quot;
like the toolkit&apos;s options (-style NAME, -reverse).

  --help       print this help and exit
  --version    print the version and exit
</source>
        <translation>Использование: talvex [ФАЙЛ]
               talvex [ПАРАМЕТРЫ ИНТЕРФЕЙСА] -- ФАЙЛ
Открывает ФАЙЛ в редакторе Talvex; без ФАЙЛА — пустой документ.
ФАЙЛ может быть текстом в Windows-1251, UTF-8 с BOM или без него,
KOI8-R, DOS 866, ISO-8859-5 или Mac (кириллица): кодировка определяется
при открытии. Всё, что стоит после &quot;--&quot;, — имя файла, даже если оно
начинается с &quot;-&quot;, как параметры интерфейса (-style ИМЯ, -reverse).

  --help       показать эту справку и выйти
  --version    показать версию и выйти
</translation>
    </message>
</context>
<context>
    <name>platform</name>
    <message>
        <source>Out of memory</source>
        <translation>Недостаточно памяти</translation>
    </message>
</context>
<context>
    <name>platform::FindDialog</name>
    <message>
        <source>Find</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>&amp;Что искать:</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>&amp;Учитывать регистр</translation>
    </message>
    <message>
        <source>Match &amp;whole word only</source>
        <translation>&amp;Только слово целиком</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>Найти &amp;далее</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Wrap ar&amp;ound</source>
        <translation>По &amp;кругу</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Направление</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>&amp;Вверх</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>В&amp;низ</translation>
    </message>
</context>
<context>
    <name>platform::GoToLineDialog</name>
    <message>
        <source>Go To Line</source>
        <translation>Переход к строке</translation>
    </message>
    <message>
        <source>&amp;Line number:</source>
        <translation>&amp;Номер строки:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>platform::LongWork</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Cancel (Esc)</source>
        <translation>Отмена (Esc)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Отмена...</translation>
    </message>
</context>
<context>
    <name>platform::ReplaceDialog</name>
    <message>
        <source>Replace</source>
        <translation>Замена</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>&amp;Что искать:</translation>
    </message>
    <message>
        <source>Re&amp;place with:</source>
        <translation>&amp;Заменить на:</translation>
    </message>
    <message>
        <source>Match &amp;whole word only</source>
        <translation>&amp;Только слово целиком</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>&amp;Учитывать регистр</translation>
    </message>
    <message>
        <source>Wrap ar&amp;ound</source>
        <translation>По &amp;кругу</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>Найти &amp;далее</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>За&amp;менить</translation>
    </message>
    <message>
        <source>Replace &amp;All</source>
        <translation>Заменить &amp;все</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>platform::SearchField</name>
    <message>
        <source>The language typing gives: Ctrl+R Russian, Ctrl+E English</source>
        <translation>Язык ввода: Ctrl+R — русский, Ctrl+E — английский</translation>
    </message>
</context>
<context>
    <name>recovery::Recovery</name>
    <message>
        <source>Unsaved changes cannot be kept for recovery after a crash: %1</source>
        <translation>Несохранённые изменения не удастся восстановить после сбоя: %1</translation>
    </message>
    <message>
        <source>[no name]</source>
        <translation>[без имени]</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>&amp;Later</source>
        <translation>&amp;Позже</translation>
    </message>
    <message>
        <source>The changes to %1 kept at %2 cannot be rebuilt: the file has been changed since. Discard them?</source>
        <translation>Изменения в %1, сохранённые в %2, нельзя восстановить: с тех пор файл изменился. Удалить их?</translation>
    </message>
    <message>
        <source>Talvex ended without saving changes to %1 (last kept at %2), and the file has been changed or removed since. Open them as a new document?</source>
        <translation>Talvex завершился, не сохранив изменения в %1 (последние сохранены в %2), а файл с тех пор изменён или удалён. Открыть их как новый документ?</translation>
    </message>
    <message>
        <source>Talvex ended without saving changes to %1 (last kept at %2). Recover them?</source>
        <translation>Talvex завершился, не сохранив изменения в %1 (последние сохранены в %2). Восстановить их?</translation>
    </message>
    <message>
        <source>Open as &amp;New Document</source>
        <translation>Открыть как &amp;новый документ</translation>
    </message>
    <message>
        <source>&amp;Recover</source>
        <translation>&amp;Восстановить</translation>
    </message>
    <message>
        <source>The changes to %1 kept at %2 cannot be rebuilt: the file has been changed since. They are kept for later.</source>
        <translation>Изменения в %1, сохранённые в %2, нельзя восстановить: с тех пор файл изменился. Они сохранены на будущее.</translation>
    </message>
    <message>
        <source>The file %1 has been deleted by another program.</source>
        <translation>Файл %1 удалён другой программой.</translation>
    </message>
    <message>
        <source>The file %1 has been changed by another program. Reload it?</source>
        <translation>Файл %1 изменён другой программой. Загрузить его заново?</translation>
    </message>
    <message>
        <source>Reloading loses the changes made here.</source>
        <translation>При повторной загрузке изменения, сделанные здесь, будут потеряны.</translation>
    </message>
</context>
</TS>
