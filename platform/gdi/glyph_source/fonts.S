// The two faces, built into the program so that nothing is read at run time.
// ORVALE_FONT_REGULAR and ORVALE_FONT_BOLD are the paths of the font files (set by CMake).
    .section .rodata
    .balign 16
    .global orvale_font_regular
    .global orvale_font_regular_end
orvale_font_regular:
    .incbin ORVALE_FONT_REGULAR
orvale_font_regular_end:
    .balign 16
    .global orvale_font_bold
    .global orvale_font_bold_end
orvale_font_bold:
    .incbin ORVALE_FONT_BOLD
orvale_font_bold_end:
    .byte 0
    .section .note.GNU-stack,"",@progbits
