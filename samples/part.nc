{ Sample part program: face and drill a 50 x 50 plate }
$ bundled with veltra and kordix for a first try
%
N10 G90 G21 G17	{absolute, metric, XY plane}
N20 T01 M06 $ 10 mm face mill
N30 S1200 M03
N40 G00 X-5.0 Y0.0 Z5.0
N50 G01 Z-0.5 F200.0
N60 G01 X55.0	F400.0
N70 G00 Z5.0
{ drilling cycle,
  four holes }
N80 T02 M06 $ 6 mm drill
N90 S2500 M03
N100 G81 X10.0 Y10.0 Z-12.0 R2.0 F120.0
N110 X40.0
N120 Y40.0
N130 X10.0
N140 G80 G00 Z50.0
N150 M05
N160 M30
%
