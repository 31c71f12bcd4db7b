// The format library: its parts live in the folders beside this file.
