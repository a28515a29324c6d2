Åa
b
c