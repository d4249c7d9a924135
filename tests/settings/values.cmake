# SPDX-License-Identifier: BSD-2-Clause
# The table of setting values: what configure refuses, with the words its message must
# hold, and the sets of values it accepts, each of which every reader of the answers must
# give back exactly (the consumer installs). Included by the tests that use it.

string(ASCII 9 tab)
string(ASCII 11 vertical_tab)
string(ASCII 127 delete)
string(ASCII 195 lone_lead)           # the first byte of a two-byte character, alone
string(ASCII 192 175 overlong_slash)  # "/" in two bytes, which UTF-8 forbids
string(ASCII 237 160 128 surrogate)   # U+D800, a UTF-16 surrogate
string(ASCII 224 128 175 overlong_three)  # "/" in three bytes, which UTF-8 forbids too
string(REPEAT "a" 4094 long_name)  # with its leading "/", the longest path
# Valid UTF-8 that readers strip or split at: U+00A0, U+2028, U+0085, U+009B and U+FEFF.
string(ASCII 194 160 no_break_space)
string(ASCII 226 128 168 line_separator)
string(ASCII 226 128 169 paragraph_separator)
string(ASCII 194 133 next_line)
string(ASCII 194 155 c1_control)
string(ASCII 239 187 191 byte_order_mark)

# "SETTING=value => words of the message"; "{semicolon}" stands for ";", which would split the
# list. Each row configures once, with the value given in a cache script (-C), and must
# stop.
set(refused_rows
  # Line breaks: every answer is line-based.
  "TOLVANE_LIBDIR=/usr/lib\nx => TOLVANE_LIBDIR holds a line break"
  "TOLVANE_CONFDIR=/etc\nx => TOLVANE_CONFDIR holds a line break"
  "TOLVANE_AUTHLDAPRC=/etc/a\rb => TOLVANE_AUTHLDAPRC holds a line break"
  "TOLVANE_MAILUSER=mail\nx => TOLVANE_MAILUSER holds a line break"
  "TOLVANE_MAILGROUP=mail\n => TOLVANE_MAILGROUP holds a line break"
  "TOLVANE_SBINDIR=/sbin\nx => TOLVANE_SBINDIR holds a line break"
  "TOLVANE_LIBDIR= => TOLVANE_LIBDIR is empty"
  # A relative path would depend on each caller's working directory.
  "TOLVANE_LIBDIR=rel/lib => TOLVANE_LIBDIR is not an absolute path"
  "TOLVANE_CONFDIR=etc/tv => TOLVANE_CONFDIR is not an absolute path"
  "TOLVANE_SBINDIR=sbin => TOLVANE_SBINDIR is not an absolute path"
  "TOLVANE_AUTHLDAPRC=ldap/authldaprc => TOLVANE_AUTHLDAPRC is not an absolute path"
  # What eval "$(tolvane-config --configfiles)" or a Makefile include would act on.
  "TOLVANE_CONFDIR=/srv/$(touch canary-a) => TOLVANE_CONFDIR holds white space"
  "TOLVANE_SBINDIR=/usr/sbin{semicolon}touch canary-b => TOLVANE_SBINDIR holds white space"
  "TOLVANE_SBINDIR=/usr/sbin{semicolon}id => TOLVANE_SBINDIR holds '{semicolon}' (eval of the report runs"
  "TOLVANE_CONFDIR=/srv/$(id) => TOLVANE_CONFDIR holds '$' (eval of the report expands it)"
  "TOLVANE_CONFDIR=/srv/$HOME => TOLVANE_CONFDIR holds '$'"
  "TOLVANE_MAILGROUP=\$ENV{HOME} => TOLVANE_MAILGROUP holds '$'"
  "TOLVANE_AUTHLDAPRC=/srv/\${x} => TOLVANE_AUTHLDAPRC holds '$'"
  "TOLVANE_SBINDIR=/srv/`id` => TOLVANE_SBINDIR holds '`' (eval of the report expands it)"
  "TOLVANE_AUTHLDAPRC=/etc/ldap\\new => TOLVANE_AUTHLDAPRC holds '\\' (eval of the report takes it for an escape"
  "TOLVANE_CONFDIR=/srv/q\"x => TOLVANE_CONFDIR holds '\"' (eval of the report takes it for quoting)"
  "TOLVANE_MAILUSER=it's => TOLVANE_MAILUSER holds ''' (eval of the report takes it for quoting)"
  "TOLVANE_SBINDIR=/a&b => TOLVANE_SBINDIR holds '&' (eval of the report runs"
  "TOLVANE_SBINDIR=/a|b => TOLVANE_SBINDIR holds '|' (eval of the report runs"
  "TOLVANE_SBINDIR=/a(b => TOLVANE_SBINDIR holds '(' (eval of the report runs"
  "TOLVANE_SBINDIR=/a)b => TOLVANE_SBINDIR holds ')' (eval of the report runs"
  "TOLVANE_CONFDIR=/a<b => TOLVANE_CONFDIR holds '<' (eval of the report takes it for a redirection)"
  "TOLVANE_CONFDIR=/a>b => TOLVANE_CONFDIR holds '>' (eval of the report takes it for a redirection)"
  "TOLVANE_AUTHLDAPRC=/srv/ldap#2 => TOLVANE_AUTHLDAPRC holds '#' (a Makefile that includes the report reads the rest as a comment)"
  "TOLVANE_MAILUSER=~mail => TOLVANE_MAILUSER holds '~' at its start or after ':'"
  "TOLVANE_SBINDIR=/sbin:~/bin => TOLVANE_SBINDIR holds '~' at its start or after ':'"
  "TOLVANE_MAILGROUP= mail => TOLVANE_MAILGROUP holds white space"
  "TOLVANE_CONFDIR=${tab}/etc/tv => TOLVANE_CONFDIR holds white space"
  "TOLVANE_MAILUSER=mail${tab}user => TOLVANE_MAILUSER holds white space"
  "TOLVANE_LIBDIR=/usr/my lib => TOLVANE_LIBDIR holds white space"
  "TOLVANE_LIBDIR=/usr/my${tab}lib => TOLVANE_LIBDIR holds white space"
  "TOLVANE_CONFDIR=/etc/a${vertical_tab}b => TOLVANE_CONFDIR holds white space"
  "TOLVANE_CONFDIR=/etc/a${delete}b => TOLVANE_CONFDIR holds a control byte"
  # Bytes that are not UTF-8.
  "TOLVANE_CONFDIR=/etc/t${lone_lead}l => TOLVANE_CONFDIR holds a byte sequence that is not UTF-8"
  "TOLVANE_SBINDIR=/x${overlong_slash}sbin => TOLVANE_SBINDIR holds a byte sequence that is not UTF-8"
  "TOLVANE_MAILGROUP=g${surrogate} => TOLVANE_MAILGROUP holds a byte sequence that is not UTF-8"
  "TOLVANE_CONFDIR=/srv/x${overlong_three}y => TOLVANE_CONFDIR holds a byte sequence that is not UTF-8"
  "TOLVANE_SBINDIR=/sbin${paragraph_separator} => TOLVANE_SBINDIR holds a Unicode blank"
  # Longer than the longest path Linux opens, whether given or made by adding a file name.
  "TOLVANE_AUTHLDAPRC=/${long_name}a => TOLVANE_AUTHLDAPRC gives a value of 4096 bytes"
  "TOLVANE_CONFDIR=/${long_name} => TOLVANE_CONFDIR gives a value of 4102 bytes"
  # ".." can mean another directory where a symbolic link stands before it.
  "TOLVANE_CONFDIR=/x/../y => TOLVANE_CONFDIR holds a '..' component"
  "TOLVANE_LIBDIR=/usr/lib/.. => TOLVANE_LIBDIR holds a '..' component"
  # What the user set is named, not a value derived from it.
  "CMAKE_INSTALL_PREFIX=/tmp/x/../p => CMAKE_INSTALL_PREFIX holds a '..' component"
  "CMAKE_INSTALL_PREFIX=/srv/a b => CMAKE_INSTALL_PREFIX holds white space"
  "CMAKE_INSTALL_LIBDIR=../lib => TOLVANE_LIBDIR, derived from CMAKE_INSTALL_PREFIX and CMAKE_INSTALL_LIBDIR, holds a '..' component"
  "CMAKE_INSTALL_BINDIR=../bin => CMAKE_INSTALL_BINDIR holds a '..' component"
  # The install folders reach the manual and the install script whatever follows them.
  "CMAKE_INSTALL_MANDIR=share/man\n.SH INJECTED => CMAKE_INSTALL_MANDIR holds a line break"
  "CMAKE_INSTALL_MANDIR=share/\\fBman => CMAKE_INSTALL_MANDIR holds '\\'"
  "CMAKE_INSTALL_DATAROOTDIR=sh${delete}are => CMAKE_INSTALL_DATAROOTDIR holds a control byte"
  "CMAKE_INSTALL_SYSCONFDIR=e tc => holds white space"
  # The report looks the account up by name, and no account has an empty one.
  "TOLVANE_MAILUSER= => TOLVANE_MAILUSER is empty"
  "TOLVANE_MAILGROUP= => TOLVANE_MAILGROUP is empty"
  # Valid UTF-8 that Meson strips and other readers split at.
  "TOLVANE_MAILUSER=palvern${no_break_space} => TOLVANE_MAILUSER holds a Unicode blank"
  "TOLVANE_CONFDIR=/etc/a${line_separator}b => TOLVANE_CONFDIR holds a Unicode blank"
  "TOLVANE_SBINDIR=/sbin${next_line} => TOLVANE_SBINDIR holds a Unicode blank"
  "TOLVANE_MAILGROUP=g${c1_control}x => TOLVANE_MAILGROUP holds a Unicode blank, C1 control"
  "TOLVANE_AUTHLDAPRC=${byte_order_mark}/etc/ldap => TOLVANE_AUTHLDAPRC holds a Unicode blank, C1 control or byte order mark")

# Sets of accepted values, one install each; @PREFIX@ is the install's prefix. Each gives
# SETTING=value, or SETTING=value|what it is reported as where configure writes a path in
# normal form. A "]" at a value's end, and "]=" after a "]]", would close a CMake bracket
# argument that was not written for them; "{close}" stands for a "]" that no "[" opens,
# which would stop a CMake list from splitting. "compiler" names the compiler the install is built with; each set is built
# with the other one too, warnings as errors.
set(accepted_custom
  "compiler=g++"
  "TOLVANE_LIBDIR=@PREFIX@/opt/tv-lib@2=y~/tv+1"
  "TOLVANE_CONFDIR=/srv/tv_conf/+a=b,c:d%e@PC_LIBDIR@^g!h*i?j[k]l{m,n}~o"
  "TOLVANE_AUTHLDAPRC=/srv/ldap@CMAKE_COMMAND@/authldaprc{close}"
  "TOLVANE_MAILUSER=tv.mail-user_1"
  "TOLVANE_MAILGROUP=mail@PROJECT_NAME@"
  "TOLVANE_SBINDIR=/opt/what??/sbin??=//x/./y/|/opt/what??/sbin??=/x/y")
set(accepted_unicode
  "compiler=clang++"
  "TOLVANE_CONFDIR=/srv/tølvane/配置/😀-{x}"
  "TOLVANE_AUTHLDAPRC=/${long_name}"
  "TOLVANE_MAILUSER=palvern"
  "TOLVANE_MAILGROUP=palvern"
  "TOLVANE_SBINDIR=/srv/sb{close}{close}in{close}=")
