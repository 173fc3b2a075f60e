/* SPDX-License-Identifier: GPL-3.0-or-later */
ENTRY(entry)
PHDRS {
  code PT_LOAD;
  data PT_LOAD;
}
SECTIONS {
  . = 0x8000;
  .text : { *(.text*) } :code
  . = 0x20000;
  .data : AT(0x30000) { *(.data*) } :data
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.bss*) }
}
