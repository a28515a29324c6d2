# veltra part.nc part.274 /G in a real terminal: the main window, the run, the success
# lines, the exit status, and the shell's screen back afterwards.
source "$(dirname "$0")/lib.sh"
cp "$SAMPLES/part.nc" "$VK_WORK/part.nc"
vk_start
vk_type "cd $VK_WORK && echo BEFORE-RUN"
vk_wait_for '^BEFORE-RUN'
vk_type "$VELTRA part.nc part.274 /G; echo EXIT=\$?"

vk_wait_for 'sucessfully stripped'
vk_expect_row 0 '^.{30} VELTRA Version 1\.03 '
vk_expect_row 0 '^╔═'
vk_expect_row 2 '^║ {11}     EIA-274D CNC/NC Script File Stripping Utility'
vk_expect_row 8 '<S>ource \(CNC script\) file name:  part\.nc░'
vk_expect_row 9 '<T>arget \(274 format\) file name:  part\.274░{16}'
vk_expect_row 10 '<C>opy target file to COM1  \. \. \. NO░'
vk_expect_row 21 '^║ {8}║Source file sucessfully stripped of comments and whitespaces║'
vk_expect_row 22 '^║ {8}║           Please check target file for syntax errors\.'
vk_expect_row 24 '^╚═'

vk_send Enter   # cuts the hold
vk_wait_for '^EXIT=0'
vk_screen | grep -q '^BEFORE-RUN' || vk_fail "the shell's screen did not come back"
vk_screen | grep -q 'VELTRA Version' && vk_fail "the window stayed on the normal screen"

expected=$'%\r\nN10 G90 G21 G17 \r\nN20 T01 M06 \r\nN30 S1200 M03\r\n'
head -c ${#expected} "$VK_WORK/part.274" | cmp -s - <(printf '%s' "$expected") || vk_fail "target starts wrong: $(head -c 80 "$VK_WORK/part.274" | od -c | head)"
tail -c 3 "$VK_WORK/part.274" | cmp -s - <(printf '%%\r\n') || vk_fail "target does not end with %CRLF"
echo ok
