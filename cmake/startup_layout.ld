/* The IFUNC stubs and .init, which the start runs, go before .text, beside the functions the
   startup order puts first: after it, each would make the end of .text resident too. */
SECTIONS {
    .init : { KEEP(*(.init)) }
    .iplt : { *(.iplt) }
} INSERT BEFORE .text;
