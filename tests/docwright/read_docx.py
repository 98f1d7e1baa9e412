"""Prints what a word-processing library reads from a .docx: one line per
paragraph with text, then the number of sections."""
import sys

import docx

document = docx.Document(sys.argv[1])
for paragraph in document.paragraphs:
    if paragraph.text:
        print(paragraph.text)
print("sections %d" % len(document.sections))
