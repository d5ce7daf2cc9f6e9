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
        <translation>В&amp;ыход</translation>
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
        <translation>В&amp;ыделить всё</translation>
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
        <translation>&amp;KOI8-R в Windows</translation>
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
        <source>&amp;Search Again</source>
        <translation>Найти &amp;далее</translation>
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
        <source>Click a letter to type it; Shift+click for the capital</source>
        <translation>Щёлкните букву, чтобы набрать её; Shift+щелчок — заглавную</translation>
    </message>
    <message>
        <source>ENG</source>
        <translation>АНГ</translation>
    </message>
    <message>
        <source>Click to switch between Russian and English</source>
        <translation>Щёлкните, чтобы переключиться между русским и английским</translation>
    </message>
    <message>
        <source>The text already reads as Russian.</source>
        <translation>Текст уже читается как русский.</translation>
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
</context>
<context>
    <name>main</name>
    <message>
        <source>Usage: talvex [FILE]
       talvex [TOOLKIT OPTIONS] -- FILE
Opens FILE, a Windows-1251 text, in the Talvex editor; without FILE,
an empty document. Everything after &quot;--&quot; is a file name, even when it
begins with &quot;-&quot; like the toolkit&apos;s options (-style NAME, -reverse).

  --help       print this help and exit
  --version    print the version and exit
</source>
        <translation>Использование: talvex [ФАЙЛ]
               talvex [ПАРАМЕТРЫ ИНТЕРФЕЙСА] -- ФАЙЛ
Открывает ФАЙЛ, текст в Windows-1251, в редакторе Talvex; без ФАЙЛА —
пустой документ. Всё, что стоит после &quot;--&quot;, — имя файла, даже если оно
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
</context>
</TS>
