// Writes the camera's raw snapshot file as a 24-bit BMP file with the
// pixels the Kelvaro viewer shows, through the kelvaro_raw library by
// P/Invoke: the bytes of the viewer's File > Save As.
//   RawToBmp IN.raw OUT.bmp
// On Windows kelvaro_raw.dll of the process's architecture (x86 for a
// 32-bit process) goes beside the program; elsewhere libkelvaro_raw.so on
// the library path. A refused file is named with the library's reason.
// Build: mcs RawToBmp.cs (Mono), or csc RawToBmp.cs (Visual Studio; not tested here)
using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

static class KelvaroRaw
{
    public const int Ok = 0;
    public const int Bgr = 0;

    // kelvaro_raw_picture: rows top-down, Stride bytes apart.
    [StructLayout(LayoutKind.Sequential)]
    public struct Picture
    {
        public int Width;
        public int Height;
        public int Stride;
        public int ByteOrder;
        public IntPtr Pixels;
    }

    [DllImport("kelvaro_raw", CallingConvention = CallingConvention.Cdecl)]
    public static extern int kelvaro_raw_decode_file(byte[] utf8Path, int byteOrder,
                                                     out Picture picture);

    [DllImport("kelvaro_raw", CallingConvention = CallingConvention.Cdecl)]
    public static extern void kelvaro_raw_free_picture(ref Picture picture);

    [DllImport("kelvaro_raw", CallingConvention = CallingConvention.Cdecl)]
    public static extern IntPtr kelvaro_raw_error_text(int code);

    // Why this thread's last call failed, in kelvaro-raw's words (UTF-8).
    [DllImport("kelvaro_raw", CallingConvention = CallingConvention.Cdecl)]
    public static extern IntPtr kelvaro_raw_last_reason();

    public static byte[] Utf8Path(string path)
    {
        return Encoding.UTF8.GetBytes(path + "\0");
    }

    // A text the library returns: UTF-8, ended by a zero byte.
    public static string Utf8Text(IntPtr text)
    {
        int length = 0;
        while (Marshal.ReadByte(text, length) != 0)
        {
            ++length;
        }
        byte[] bytes = new byte[length];
        Marshal.Copy(text, bytes, 0, length);
        return Encoding.UTF8.GetString(bytes);
    }
}

static class RawToBmp
{
    static void Write16(BinaryWriter writer, int value)
    {
        writer.Write((ushort)value);
    }

    // The BMP's two headers: 24 bits a pixel, rows bottom-up, 72 dots an inch.
    static void WriteHeaders(BinaryWriter writer, KelvaroRaw.Picture picture)
    {
        int pixelBytes = picture.Stride * picture.Height;
        writer.Write((byte)'B');
        writer.Write((byte)'M');
        writer.Write(54 + pixelBytes);
        writer.Write(0);
        writer.Write(54);
        writer.Write(40);
        writer.Write(picture.Width);
        writer.Write(picture.Height);
        Write16(writer, 1);
        Write16(writer, 24);
        writer.Write(0);
        writer.Write(0);
        writer.Write(2834);
        writer.Write(2834);
        writer.Write(0);
        writer.Write(0);
    }

    static int Main(string[] args)
    {
        if (args.Length != 2)
        {
            Console.Error.WriteLine("usage: RawToBmp IN.raw OUT.bmp");
            return 2;
        }
        KelvaroRaw.Picture picture;
        int code = KelvaroRaw.kelvaro_raw_decode_file(KelvaroRaw.Utf8Path(args[0]), KelvaroRaw.Bgr,
                                                      out picture);
        if (code != KelvaroRaw.Ok)
        {
            Console.Error.WriteLine("RawToBmp: {0} ({1})",
                                    KelvaroRaw.Utf8Text(KelvaroRaw.kelvaro_raw_last_reason()),
                                    KelvaroRaw.Utf8Text(KelvaroRaw.kelvaro_raw_error_text(code)));
            return 1;
        }
        try
        {
            byte[] row = new byte[picture.Stride];
            using (var writer = new BinaryWriter(File.Create(args[1])))
            {
                WriteHeaders(writer, picture);
                // The library's rows are top-down; a BMP's bottom-up.
                for (int y = picture.Height - 1; y >= 0; --y)
                {
                    Marshal.Copy(IntPtr.Add(picture.Pixels, y * picture.Stride), row, 0, row.Length);
                    writer.Write(row);
                }
            }
            Console.WriteLine("RawToBmp: {0}, {1} x {2}", args[1], picture.Width, picture.Height);
            return 0;
        }
        finally
        {
            KelvaroRaw.kelvaro_raw_free_picture(ref picture);
        }
    }
}
